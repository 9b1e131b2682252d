/*
 * Turns the version check's result into one gate. The first matching branch wins, so a network
 * failure is reported even when the emergency flag is set, and a result that matches nothing keeps
 * kind None.
 */
#include "app/gates.h"

#include "app/config.h"

namespace pelamir {

Gate choose_gate(const VersionResult& v) {
    Gate g;
    if (!v.ver_ok && v.notice == QLatin1String("network_error")) {
        g.kind = Gate::ConnectionFailure;
        g.msg = QStringLiteral("서버에 연결할 수 없습니다.\n인터넷 연결을 확인하고 다시 시도해 주세요.");
        g.title = QStringLiteral("연결 실패");
        g.subtitle = QString();
        g.show_contact = false;
    } else if (v.is_emergency) {
        g.kind = Gate::Emergency;
        // If maint_msg is not a string, msg stays unset, which differs from the empty subtitle the
        // other gates set.
        if (v.maint_msg.is_string()) g.msg = QString::fromStdString(v.maint_msg.get<std::string>());
    } else if (!v.ver_ok) {
        g.kind = Gate::UpdateRequired;
        g.msg = QStringLiteral("현재 버전: v") + QString::fromUtf8(CURRENT_VERSION) +
                QStringLiteral("  →  최신 버전: v") + v.latest_ver +
                QStringLiteral("\n\n최신 버전을 설치해야 이용 가능합니다.");
        g.title = QStringLiteral("업데이트가 필요합니다");
        g.subtitle = QString();
        g.show_contact = false;
    }
    return g;
}

}  // namespace pelamir
