// Writes the recorded live frames the equivalence test reads, one frame's
// text per line: a day of the local peer's simulated market, a session of the
// benchmarks' sample stocks, then frames made for the edges (repeated names,
// members of the wrong kind or missing, fund names, integers against
// decimals, every escape in texts and member names, lone surrogates and
// escapes JSON does not have, records that are no objects, lists that are no
// lists, text that is no JSON, and the main-zone changes that raise every
// kind of alert). Both encodings, line for line: live_frames.jsonl with the
// texts as raw UTF-8, live_frames_escaped.jsonl with every non-ASCII
// character as a \u escape, as the peer sends them by default.
//   record_live_frames tests/feed/live/data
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
    // Every escape JSON has, in codes, names and zones: the one-letter ones,
    // control characters and a zero byte, upper- and lower-case digits, pairs,
    // texts that are nothing but escapes or longer than a block, escapes next
    // to raw text, fund words and a venue suffix written as escapes.
    f.push_back(frame({rec(q(R"(G\"1)"), q(R"(\"\\\/\b\f\n\r\t)"), "12", "12000", "5000", M),
                       rec(q(R"(G\u00002)"), q(R"(영\u0000\u001f\u007f끝)"), "12.5", "12500", "5000", M),
                       rec(q(R"(\u0047\u0033)"), q(R"(\uAC00\uac01\uD7A3\u00e9\u20AC\uffff\ue000)"), "13", "13000", "5000",
                           q(R"(\uC8FC\uB825 \uC601\uC5ED)")),
                       rec(q("G4"), q(R"(\uD83D\uDE00\ud834\udd1e\udbff\udfff)"), "13.5", "13500", "5000", q(R"(\ub9e4\ub9e4 \uc601\uc5ed)")),
                       rec(q("G5"), q(R"(\ud55c\ub9bc\uc804\uc790\ud55c\ub9bc\uc804\uc790\ud55c\ub9bc\uc804\uc790\ud55c\ub9bc)"), "14", "14000",
                           "5000", M),
                       rec(q(R"(G6\u005fAL)"), q(R"(\u004bODEX \ub808\ubc84\ub9ac\uc9c0)"), "14.5", "14500", "5000", M),
                       rec(q("G7"), q(R"(<\/b>&amp;\u003cscript\u003e)"), "15", "15000", "5000", q(R"(\uae30\ud0c0)")),
                       rec(q("G8"), q(R"(\ube44\ub9e4\ub9e4 \uc601\uc5ed)"), "6", "6000", "5000", q(R"(\ube44\ub9e4\ub9e4 \uc601\uc5ed)")),
                       rec(q("G9"), q(R"(\uad00\ucc30)"), "6.5", "6500", "5000", q(R"(\uad00\ucc30 \uc601\uc5ed)")),
                       rec(q("G10"), q(R"(끝\\)"), "7", "7000", "5000", q(R"(\ub9e4\ub9e4 \uc601\uc5ed\u0020)"))}));
    // Every member name of a record, the type, the list and the zone counts
    // with escapes; a member given twice under two spellings.
    f.push_back(R"({"\u0074\u0079\u0070\u0065": "d\u0061ta", "\u0073tocks": [{"\u0063ode": "H1", "n\u0061me": "\uc774\ub984", "\u0070rice": 1500, "r\u0061te": 12.5, "v\u0061lue": 12000, "m\u005fcap": 5000, "z\u006fne": "\uc8fc\ub825 \uc601\uc5ed"}, {"code": "H2", "name": "첫값", "n\u0061me": "둘째값", "rate": 11, "r\u0061te": "x", "value": 11000, "zone": "주력 영역"}, {"code": "H3", "na\u006de": 5, "rate": 10.5, "value": 10500, "zone": "주력 영역"}], "z\u006fne": {"m\u0061jor": 2, "\u0074rade": 0, "\ube44\uace0": "\u0041\n"}})");
    // Escapes in what the live list does not read: other members' names and
    // values, nested.
    f.push_back(R"({"type": "data", "e\u0078tra": {"\u0061": ["\ud83d\ude00", "\n", {"\"": "\\"}]}, "stocks": [{"code": "H4", "\uba54\ubaa8": "\t\u0000", "name": "덤", "rate": 11, "value": 11000, "zone": "주력 영역", "chart": ["\u0031", "2"]}]})");
    // Lone and broken surrogates and escapes JSON does not have, in a name,
    // a code, a zone, a member name, a skipped value, the zone counts and the
    // type; a raw control character after an escape (none that ends a line).
    for (const char* bad : {R"(\ud83d)", R"(\ud83dx)", R"(\ud83d\u0041)", R"(\ud83d\ud83d)", R"(\ude00)", R"(\ude00\ud83d)",
                            R"(\udbff\ue000)", R"(\u12g4)", R"(\u12)", R"(\U0041)", R"(\x41)", R"(\')", R"(\a)", R"(\0)",
                            "\\u0041\t", "\\u0041\x01"}) {
        const std::string b = bad;
        f.push_back(frame({rec(q("L1"), q("앞" + b), "12", "12000", "5000", M)}));
        f.push_back(frame({rec(q(b), q("코드"), "12", "12000", "5000", M)}));
        f.push_back(frame({rec(q("L2"), q("영역"), "12", "12000", "5000", q(b + "영역"))}));
        f.push_back(R"({"type": "data", "stocks": [{"code": "L3", "na)" + b + R"(me": "이름", "rate": 12, "value": 12000, "zone": "주력 영역"}]})");
        f.push_back(R"({"type": "data", "stocks": [{"code": "L4", "name": "덤", "memo": [")" + b + R"("], "rate": 12, "value": 12000, "zone": "주력 영역"}]})");
        f.push_back(R"({"type": "data", "stocks": [], "zone": {"major": ")" + b + R"("}})");
        f.push_back(R"({"type": "da)" + b + R"(ta", "stocks": []})");
    }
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


bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_live_frames FOLDER\n");
        return 2;
    }
    std::vector<std::string> raw, escaped;
    // A day of the local peer's market, every 10 minutes from the opening,
    // as the peer sends it in either encoding.
    const QDate day(2026, 3, 9);
    for (int s = 9 * 3600; s <= 15 * 3600 + 1800; s += 600) {
        const pelamir::Json m = devpeer::feed_data(QDateTime(day, QTime(0, 0).addSecs(s)));
        raw.push_back(devpeer::feed_frame_text(m, devpeer::FeedEncoding::utf8));
        escaped.push_back(devpeer::feed_frame_text(m, devpeer::FeedEncoding::escaped));
    }
    // The benchmarks' session, 60 stocks, every fifth frame; then the edges.
    std::vector<std::string> made;
    const std::vector<benchlive::SampleStock> pool = benchlive::sample_stocks(60);
    for (int f = 0; f < 150; f += 5) made.push_back(benchlive::session_frame(pool, f));
    for (const std::string& e : edge_frames()) made.push_back(e);
    for (const std::string& m : made) {
        raw.push_back(m);
        escaped.push_back(benchlive::escaped_frame(m));
    }
    const std::string folder = argv[1];
    for (const auto& [name, lines] : {std::make_pair("/live_frames.jsonl", &raw), std::make_pair("/live_frames_escaped.jsonl", &escaped)}) {
        if (!write_lines(folder + name, *lines)) {
            std::fprintf(stderr, "record_live_frames: cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
