// Writes the recorded live frames the equivalence test reads (one frame's
// text per line, on standard output): a day of the local peer's simulated
// market, a session of the benchmarks' sample stocks, then frames made for
// the edges (repeated names, members of the wrong kind or missing, fund
// names, integers against decimals, records that are no objects, lists that
// are no lists, text that is no JSON, and the main-zone changes that raise
// every kind of alert).
//   record_live_frames > tests/feed/live/data/live_frames.jsonl
#include <QDateTime>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/live_frames.h"
#include "tools/devpeer/feed_server.h"

namespace {

// A stock record from its members' texts; an empty text leaves the member out.
std::string rec(const std::string& code, const std::string& name, const std::string& rate, const std::string& value,
                const std::string& m_cap, const std::string& zone, const std::string& price = "1000") {
    std::string s = "{";
    auto add = [&s](const char* k, const std::string& v) {
        if (v.empty()) return;
        if (s.size() > 1) s += ", ";
        s += '"';
        s += k;
        s += "\": ";
        s += v;
    };
    add("code", code);
    add("name", name);
    add("price", price);
    add("rate", rate);
    add("value", value);
    add("m_cap", m_cap);
    add("zone", zone);
    return s + "}";
}
std::string q(const std::string& t) { return "\"" + t + "\""; }
std::string frame(const std::vector<std::string>& recs, const std::string& tail = R"(, "zone": {"major": 1, "trade": 2})") {
    std::string s = R"({"type": "data", "stocks": [)";
    for (size_t i = 0; i < recs.size(); ++i) s += (i ? ", " : "") + recs[i];
    return s + "]" + tail + "}";
}

const std::string M = q("주력 영역"), T = q("매매 영역"), W = q("관찰 영역"), N = q("비매매 영역");

std::vector<std::string> edge_frames() {
    std::vector<std::string> f;
    // The main zone fills, grows, changes, empties and fills again.
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("A2"), q("다라화학"), "11.0", "11000", "5000", M),
                       rec(q("B1"), q("마바제약"), "6.5", "6000", "5000", T)}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("A2"), q("다라화학"), "11.0", "11000", "5000", M),
                       rec(q("A3"), q("사아건설"), "15.0", "15000", "5000", M)}));
    f.push_back(frame({rec(q("A3"), q("사아건설"), "15.0", "15000", "5000", M), rec(q("A4"), q("자차바이오"), "10", "10000", "5000", M)}));
    f.push_back(frame({}));
    f.push_back(frame({rec(q("A5"), q("카타소재"), "20.25", "30000", "200000", M)}));
    // Repeated names, one code in two zones, and a repeated code.
    f.push_back(frame({rec(q("D1"), q("같은이름"), "12", "11000", "5000", M), rec(q("D2"), q("같은이름"), "6", "6000", "5000", T),
                       rec(q("D1"), q("같은코드"), "3", "600", "5000", W), rec(q("D3"), q("같은코드"), "13", "13000", "5000", M),
                       rec(q("D3"), q("다른이름"), "14", "14000", "5000", M)}));
    // Repeated members within a record: the last value counts, an earlier bad one is forgotten.
    f.push_back(frame({R"({"name": "반복", "rate": "x", "rate": 12.5, "code": 7, "code": "R1", "value": 9000, "value": 12000, "zone": 5, "zone": "주력 영역"})",
                       R"({"code": "R2", "code": 8, "name": "코드나중에숫자", "rate": 7.5, "value": 8000, "zone": "매매 영역"})",
                       R"({"name": "가격글자", "price": "1,000", "rate": 3.3, "value": 700, "code": "R3"})",
                       R"({"name": "영역숫자", "zone": 1, "rate": 3.4, "value": 700, "code": "R4"})",
                       R"({"name": "영역없음", "rate": 3.5, "value": 700, "code": "R5", "price": null})"}));
    // Missing members: no name, no code, no price, no m_cap, no rate, no value.
    f.push_back(frame({R"({"rate": 10.5, "value": 11000, "m_cap": 1000, "zone": "주력 영역"})",
                       R"({"name": "코드없음", "rate": 10.5, "value": 11000, "zone": "주력 영역"})",
                       R"({"code": "M1", "name": "가격없음", "rate": 4.5, "value": 900})",
                       R"({"code": "M2", "name": "등락없음", "value": 900})", R"({"code": "M3", "name": "대금없음", "rate": 4.5})",
                       R"({})"}));
    // Fund and product names, upper and lower case; names that only look alike.
    f.push_back(frame({rec(q("F1"), q("KODEX 200"), "5", "9000", "5000", T), rec(q("F2"), q("kb금융"), "5", "9000", "5000", T),
                       rec(q("F3"), q("Tiger차이나"), "5", "9000", "5000", T), rec(q("F4"), q("한전파워"), "5", "9000", "5000", T),
                       rec(q("F5"), q("선물옵션"), "5", "9000", "5000", T), rec(q("F6"), q("스팩1호"), "5", "9000", "5000", T),
                       rec(q("F7"), q("에이스테크"), "5", "9000", "5000", T), rec(q("F8"), q("ace산업"), "5", "9000", "5000", T),
                       rec(q("F9"), q("S&P500"), "5", "9000", "5000", T), rec(q("F10"), q("솔브레인"), "5", "9000", "5000", T),
                       rec(q("F11"), q("한국단자"), "5", "9000", "5000", T), rec(q("F12"), q("N2텍"), "5", "9000", "5000", T),
                       rec(q("F13"), q("timefolio"), "5", "9000", "5000", T)}));
    // Integers against decimals at every bound of the scores and filters.
    f.push_back(frame({rec(q("I1"), q("정수율"), "5", "500", "100000", T), rec(q("I2"), q("소수율"), "5.0", "500.0", "100000.0", T),
                       rec(q("I3"), q("십퍼"), "10", "25000", "100000", M), rec(q("I4"), q("십퍼소수"), "10.0", "25000.0", "99999.9", M),
                       rec(q("I5"), q("경계"), "9.999999", "24999.99", "100000", T), rec(q("I6"), q("경계둘"), "4.99", "9999.9", "99999", T),
                       rec(q("I7"), q("영점"), "0", "9000", "5000", T), rec(q("I8"), q("영점영일"), "0.01", "499.9", "5000", T),
                       rec(q("I9"), q("마이너스영"), "-0.0", "9000", "5000", T), rec(q("I10"), q("작은율"), "1e-05", "1e4", "5000", T),
                       rec(q("I11"), q("큰대금"), "1.5E1", "1e16", "1e20", M), rec(q("I12"), q("지수표기"), "2.5e+1", "5000.5", "0", T),
                       rec(q("I13"), q("가격소수"), "3.25", "5000", "5000", T, "1000.0"),
                       rec(q("I14"), q("가격음영"), "3.26", "5000", "5000", T, "-0.0"),
                       rec(q("I15"), q("부동소수"), "0.30000000000000004", "1234.5678", "12345.6789", T, "123456789012"),
                       rec(q("I16"), q("음의가격"), "7.77", "7777", "7777", T, "-5"),
                       rec(q("I17"), q("마이너스영정수"), "-0", "9000", "5000", T),
                       rec(q("I18"), q("큰정수"), "8", "9223372036854775807", "5000", T, "-9223372036854775808")}));
    // Many equal rates in one bucket: the server's order stays.
    {
        std::vector<std::string> ties;
        for (int i = 0; i < 24; ++i)
            ties.push_back(rec(q("T" + std::to_string(i)), q("동률" + std::to_string(i)), i % 3 ? "7.5" : "7.50", i % 2 ? "6000" : "6000.0",
                               "5000", i % 4 ? T : M));
        f.push_back(frame(ties));
    }
    // More trading-zone stocks than the 15 rows.
    {
        std::vector<std::string> many;
        for (int i = 0; i < 30; ++i)
            many.push_back(rec(q("Z" + std::to_string(i)), q("많은종목" + std::to_string(i)), std::to_string(10 + i % 7) + ".5",
                               std::to_string(9000 + i * 100), "5000", i % 2 ? M : T));
        f.push_back(frame(many));
    }
    // Zones the table does not know; an empty zone text.
    f.push_back(frame({rec(q("Y1"), q("기타영역"), "12", "12000", "5000", q("기타")), rec(q("Y2"), q("빈영역"), "12", "12000", "5000", q("")),
                       rec(q("Y3"), q("관찰"), "12", "12000", "5000", W), rec(q("Y4"), q("비매매"), "12", "12000", "5000", N)}));
    // Texts with escapes, markup, line separators and characters beyond the BMP.
    f.push_back(frame({rec(q("E1"), q(R"(따옴\"표)"), "12", "12000", "5000", M), rec(q("E2"), q(R"(역\\빗금)"), "12", "12000", "5000", M),
                       rec(q("E3"), q(R"(줄\u2028바꿈\u2029)"), "12", "12000", "5000", M),
                       rec(q("E4"), q(R"(\ud83d\ude00웃음)"), "12", "12000", "5000", M),
                       rec(q("E5"), q("<img src=x onerror=alert(1)>"), "12", "12000", "5000", M),
                       rec(q(R"(E\u0036)"), q(R"(\u0041\u0042 \n\t탭)"), "12", "12000", "5000", q(R"(\uc8fc\ub825 \uc601\uc5ed)"))}));
    // Escaped member names.
    f.push_back(R"({"t\u0079pe": "data", "stocks": [{"\u006eame": "이스케이프", "\u0072ate": 12, "value": 12000, "zone": "주력 영역", "code": "K1"}]})");
    // Members the live list does not read, nested.
    f.push_back(R"({"type": "data", "seq": 17, "extra": {"a": [1, {"b": null}], "c": true, "d": 1.5e300}, "stocks": [{"code": "X1", "name": "덤", "rate": 11, "value": 11000, "m_cap": 5000, "zone": "주력 영역", "chart": [1, 2, 3], "info": {"k": "v"}, "flag": false}], "zone": {"major": 1}})");
    // The type and the list given twice; the last one counts.
    f.push_back(R"({"type": "ds_data", "stocks": [{"name": "첫목록", "rate": 12, "value": 12000, "zone": "주력 영역", "code": "W1"}], "type": "data", "stocks": [{"name": "둘째목록", "rate": 13, "value": 13000, "zone": "주력 영역", "code": "W2"}]})");
    f.push_back(R"({"type": "data", "type": "today_stocks", "stocks": []})");
    f.push_back(R"({"type": "data", "type": 5, "stocks": []})");
    f.push_back(R"({"stocks": [], "type": "data"})");
    // Zone counts of every kind: absent, empty, null, zero, a list.
    for (const char* z : {"", R"(, "zone": {})", R"(, "zone": null)", R"(, "zone": 0)", R"(, "zone": [])", R"(, "zone": [1])",
                          R"(, "zone": "x")", R"(, "zone": {"major": 3, "major": 4, "trade": 0.0})", R"(, "zone": -0.0)", R"(, "zone": false)"})
        f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M)}, z));
    // Lists that are no lists, and no list at all.
    f.push_back(R"({"type": "data", "stocks": {}})");
    f.push_back(R"({"type": "data", "stocks": null})");
    f.push_back(R"({"type": "data", "stocks": "[]"})");
    f.push_back(R"({"type": "data"})");
    f.push_back(R"({"type": "data", "stocks": []})");
    // Records of the wrong kind or with members of the wrong kind: the list fails.
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), "5"}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), "null"}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), "[1, 2]"}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("B2"), "7", "3", "600", "100", N)}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("B3"), q("율없음"), "null", "600", "100", N)}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("B4"), q("대금글자"), "3", q("600"), "100", N)}));
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("B5"), q("시총참"), "3", "600", "true", N)}));
    // A fund name is dropped before its numbers are read; after it, a bad name still fails.
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("B6"), q("KODEX 인버스"), q("x"), "null", "[]", N)}));
    f.push_back(frame({rec(q("B6"), q("KODEX 인버스"), "3", "600", "100", N), rec(q("B7"), "null", "3", "600", "100", N)}));
    // Numbers no 64-bit integer or double holds.
    f.push_back(frame({rec(q("O1"), q("큰가격"), "12", "12000", "5000", M, "18446744073709551616"),
                       rec(q("O2"), q("정상"), "11", "11000", "5000", M)}));
    f.push_back(frame({rec(q("O3"), q("큰율"), "1e400", "12000", "5000", M)}));
    f.push_back(frame({rec(q("O4"), q("부호없는"), "12", "12000", "9223372036854775808", M)}));
    f.push_back(frame({rec(q("O5"), q("큰코드"), "12", "12000", "5000", M)}, R"(, "zone": {"major": 123456789012345678901234567890})"));
    // Text that is not JSON, or not one object.
    f.push_back("hello");
    f.push_back(R"({"type": "data", "stocks": [)");
    f.push_back(R"({"type": "data", "stocks": []} x)");
    f.push_back(R"({"type": "data", "stocks": [], "x": 012})");
    f.push_back(R"({"type": "data", "stocks": [{"name": "잘림", "rate": 1.})");
    f.push_back(R"({"type": "data", "stocks": [{"name": "점끝", "rate": 1.}]})");
    f.push_back(R"({"type": "data", "stocks": [{"name": "참", "flag": tru}]})");
    f.push_back(R"({"type": "data", "stocks": [{"name": "쉼표",}]})");
    f.push_back(R"({"type": "data", "stocks": [{"name": "escape\q"}]})");
    f.push_back(R"({"type": "data", "extra": [nul], "stocks": []})");
    f.push_back(R"([{"type": "data", "stocks": []}])");
    f.push_back(R"("data")");
    f.push_back("{\"type\": \"data\", \"stocks\": [{\"name\": \"\xC3\x28\"}]}");
    {
        const char nul[] = "{\"type\": \"data\", \"stocks\": [{\"name\": \"nul\0in\"}]}";
        f.push_back(std::string(nul, sizeof nul - 1));
    }
    f.push_back("\xEF\xBB\xBF" + frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M)}));
    f.push_back("\t " + frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M)}) + "  \t");
    f.push_back(R"({"type":"data","stocks":[{"code":"C1","name":"붙임","price":1,"rate":12,"value":12000,"m_cap":1,"zone":"주력 영역"}]})");
    // The other messages the feed sends; nothing of the live list.
    f.push_back(R"({"type": "ds_data", "session": "NXT 탑픽", "stocks": [{"code": "S1", "name": "강세", "rate": 12.5, "value": 3000, "m_cap": 5000}]})");
    f.push_back(R"({"type": "ds_data", "session": 5, "stocks": [{"code": "S2"}]})");
    f.push_back(R"({"type": "ds_data", "session": "오전장 탑픽", "stocks": null})");
    f.push_back(R"({"type": "ds_data", "session": "오후장 탑픽", "stocks": [1, {"rate": "5"}]})");
    f.push_back(R"({"type": "index_data", "data": {"kospi": {"price": 2500.5}}})");
    f.push_back(R"({"type": "welcome"})");
    // And the main zone once more after all that.
    f.push_back(frame({rec(q("A1"), q("가나전자"), "12.5", "12000", "5000", M), rec(q("A9"), q("마지막"), "25", "40000", "5000", M)}));
    return f;
}

}  // namespace

int main() {
    std::vector<std::string> out;
    // A day of the local peer's market, every 10 minutes from the opening.
    const QDate day(2026, 3, 9);
    for (int s = 9 * 3600; s <= 15 * 3600 + 1800; s += 600)
        out.push_back(pelamir::json_dump_kept(devpeer::feed_data(QDateTime(day, QTime(0, 0).addSecs(s)))));
    // The benchmarks' session, 60 stocks, every fifth frame.
    const std::vector<benchlive::SampleStock> pool = benchlive::sample_stocks(60);
    for (int f = 0; f < 150; f += 5) out.push_back(benchlive::session_frame(pool, f));
    for (const std::string& e : edge_frames()) out.push_back(e);
    for (const std::string& line : out) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
