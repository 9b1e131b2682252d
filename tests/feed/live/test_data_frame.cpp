// The fast reader of "data" frames on escaped texts: every escape JSON has, in
// codes, names, zones and member names, is taken and decoded byte for byte as
// the general parse decodes it; a lone or broken surrogate or an escape JSON
// does not have is left to the general parse, which decides as it always did.
#include <QtTest>

#include <string>
#include <vector>

#include "feed/live/data_frame.h"
#include "feed/wire/feed_protocol.h"
#include "tests/feed/feed_boxes.h"
#include "tests/feed/feed_dump.h"

using namespace pelamir;

namespace {

// Builds feed messages whose texts carry escapes, gives each straight to a DataFrameReader, then
// to two dispatchers that must end alike. Each _data slot fills a table, and the slot of the same
// name runs once for each of its rows. The first table holds messages the reader must take, with
// the bytes expected for code, name and zone; the second holds messages it must refuse. The direct
// call is needed because two equal outcomes alone would not show which road a message took.
std::string bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); }

// One stock with its code, name and zone as JSON texts.
std::string frame(const std::string& code, const std::string& name, const std::string& zone) {
    // The arguments are spliced in as they stand, so each must bring its own quotes, and its
    // escapes reach the reader still undecoded.
    return R"({"type": "data", "stocks": [{"code": )" + code + R"(, "name": )" + name +
           R"(, "price": 1000, "rate": 12.5, "value": 12000, "m_cap": 5000, "zone": )" + zone +
           R"(}], "zone": {"major": 1, "trade": 0}})";
}

// What a dispatcher made of a message: its failure, or its handlers, records
// and zone counts.
std::string outcome(FeedDispatcher& d, const std::string& text) {
    // Fresh boxes for each call, so that nothing left by one dispatcher can show up in the outcome
    // of the other.
    FeedBoxes b;
    try {
        d.dispatch(text.data(), text.size(), b);
    } catch (const FeedError& e) {
        // A failure is told by its text alone, so two dispatchers agree on a bad message only when
        // they fail with the same words.
        return std::string("failed: ") + e.what();
    }
    std::string out = b.queued.join(",").toStdString();
    if (const FeedStocksPtr list = b.data.get_or(nullptr))
        for (const std::string& line : feed_list_dump(*list)) out += "\n" + line;
    if (b.zone.has()) out += "\nzone=" + json_dump_kept(*b.zone.get());
    return out;
}

}  // namespace

// The slots are defined after the class: moc misreads raw strings that hold
// quotes and backslashes.
class TestDataFrame : public QObject {
    Q_OBJECT
private slots:
    void escapesAreTakenAndDecoded_data();
    void escapesAreTakenAndDecoded();
    // Each fault in a name, a code, a zone, a member name, a value not read,
    // the zone counts and the type.
    void othersAreLeftToTheGeneralParse_data();
    void othersAreLeftToTheGeneralParse();
};

void TestDataFrame::escapesAreTakenAndDecoded_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("zone");
    const QByteArray major = "주력 영역";
    // The first three texts are JSON with their quotes, spliced into the message; the three ending
    // in _is are the plain bytes expected after decoding.
    auto row = [&](const char* label, const std::string& code, const std::string& name, const std::string& zone,
                   const QByteArray& code_is, const QByteArray& name_is, const QByteArray& zone_is) {
        QTest::newRow(label) << QByteArray::fromStdString(frame(code, name, zone)) << code_is << name_is << zone_is;
    };
    auto name_row = [&](const char* label, const std::string& name, const QByteArray& is) {
        row(label, R"("A1")", name, R"("주력 영역")", "A1", is, major);
    };
    name_row("one-letter escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t");
    name_row("one byte", R"("\u0041\u0062\u007f")", "Ab\x7f");
    // The edges of the two-byte range: U+0080 gives C2 80 and U+07FF gives DF BF.
    name_row("two bytes", R"("\u0080\u00e9\u07FF")", "\xC2\x80\xC3\xA9\xDF\xBF");
    // U+0800 is the first code point of three bytes and U+FFFF the last; U+D7FF and U+E000 stand
    // just outside the surrogates, so each must be taken alone.
    name_row("three bytes, either case", R"("\uc0bc\uC131\u0800\ud7ff\ue000\uFFFF")",
             "삼성\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF");
    // A pair gives 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): d83d de00 is 0x10000 +
    // 0xF400 + 0x200 = U+1F600. The last two pairs are the lowest and highest possible, U+10000
    // and U+10FFFF.
    name_row("surrogate pairs", R"("\ud83d\ude00\uD834\uDD1E\ud800\udc00\udbff\udfff")",
             "\xF0\x9F\x98\x80\xF0\x9D\x84\x9E\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
    // The length is given because a QByteArray made from a plain literal would end at the zero
    // byte and expect only "a".
    name_row("a zero byte and controls", R"("a\u0000b\u001f\u0001")", QByteArray("a\0b\x1f\x01", 5));
    name_row("escapes among raw text", R"("\u0041한\n글\\")", "A한\n글\\");
    name_row("an escape just before the end", R"("한글한글한글한글한글\t")", "한글한글한글한글한글\t");
    name_row("nothing but one escape", R"("\/")", "/");
    {
        std::string escaped, plain;
        for (int i = 0; i < 40; ++i) escaped += i % 7 ? "\\uac00" : "x\\n", plain += i % 7 ? "가" : "x\n";
        name_row("longer than a block", "\"" + escaped + "\"", QByteArray::fromStdString(plain));
    }
    row("a code with escapes", R"("\u0030\u00305930\u005fAL")", R"("삼성")", R"("주력 영역")", "005930_AL", "삼성", major);
    row("a zone as a server escapes it", R"("A1")", R"("x")", R"("\uc8fc\ub825 \uc601\uc5ed")", "A1", "x", major);
    row("every zone escaped", R"("A1")", R"("x")", R"("\ube44\ub9e4\ub9e4 \uc601\uc5ed")", "A1", "x", "비매매 영역");
    row("a zone in capitals", R"("A1")", R"("x")", R"("\uC8FC\uB825 \uC601\uC5ED")", "A1", "x", major);
    // This row and the next differ from a known zone only at the end, so a match on the beginning
    // alone would give the wrong zone.
    row("a zone with more after it", R"("A1")", R"("x")", R"("\uc8fc\ub825 \uc601\uc5ed\u0021")", "A1", "x", "주력 영역!");
    row("a zone cut short", R"("A1")", R"("x")", R"("\uc8fc\ub825 \uc601")", "A1", "x", "주력 영");
    row("a zone that is no zone", R"("A1")", R"("x")", R"("\uae30\ud0c0")", "A1", "x", "기타");
    // Member names with escapes are the members they spell.
    QTest::newRow("escaped member names")
        << QByteArray(R"({"t\u0079pe": "d\u0061ta", "\u0073tocks": [{"\u0063ode": "A1", "n\u0061me": "\uc774\ub984", )"
                      R"("\u0070rice": 1000, "r\u0061te": 12.5, "v\u0061lue": 12000, "m\u005fcap": 5000, )"
                      R"("z\u006fne": "\uc8fc\ub825 \uc601\uc5ed"}], "z\u006fne": {"m\u0061jor": 1, "trade": 0}})")
        << QByteArray("A1") << QByteArray("이름") << major;
    // The later value wins even though the two names are spelled differently, so repeats must be
    // judged by the decoded name.
    QTest::newRow("a member under two spellings")
        << QByteArray(R"({"type": "data", "stocks": [{"code": "A1", "name": "첫값", "n\u0061me": "\ub458\uc9f8", )"
                      R"("rate": 12.5, "value": 12000, "zone": "주력 영역"}], "zone": {"major": 1}})")
        << QByteArray("A1") << QByteArray("둘째") << major;
    // Skipped values need their escapes followed too: taking the escaped quote in the nested
    // member name for the end of the text would lose the place of all that follows.
    QTest::newRow("escapes in what is not read")
        << QByteArray(R"({"type": "data", "e\u0078tra": {"\u0061": ["\ud83d\ude00", {"\"": "\\"}]}, "stocks": )"
                      R"([{"code": "A1", "\uba54\ubaa8": "\t\u0000", "name": "x", "rate": 12.5, "chart": ["\u0031"], )"
                      R"("value": 12000, "zone": "주력 영역"}], "zone": {"\ube44\uace0": "\u0041\n", "major": 1}})")
        << QByteArray("A1") << QByteArray("x") << major;
}
void TestDataFrame::escapesAreTakenAndDecoded() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, zone);
    const std::string text = bytes(frame);
    DataFrameReader reader;
    DataFrame got;
    // Without this check a refused message could still pass the comparison below by way of the
    // general parse.
    QVERIFY(reader.read(text.data(), text.size(), &got));
    QVERIFY(got.stocks && got.stocks->stocks.size() == 1);
    const FeedStock& s = got.stocks->stocks[0];
    // Compared with explicit lengths, so a zero byte inside a text counts like any other.
    QCOMPARE(QByteArray(s.code.data(), int(s.code.size())), code);
    QCOMPARE(QByteArray(s.name.data(), int(s.name.size())), name);
    QCOMPARE(QByteArray(s.zone.data(), int(s.zone.size())), zone);
    QVERIFY(s.fault.empty());
    QVERIFY(got.has_zone);
    // Byte for byte what the general parse makes of it.
    FeedDispatcher fast, general(false);
    QCOMPARE(outcome(fast, text), outcome(general, text));
}

void TestDataFrame::othersAreLeftToTheGeneralParse_data() {
    QTest::addColumn<QByteArray>("frame");
    // The faults carry no quotes, as each is set inside a longer text. The last two are ordinary
    // literals because they need a real control byte, which JSON forbids raw in a string even
    // after a good escape.
    const char* faults[][2] = {
        {"lone high surrogate", R"(\ud83d)"},
        {"high surrogate before text", R"(\ud83dx)"},
        {"high surrogate before another escape", R"(\ud83d\u0041)"},
        {"two high surrogates", R"(\ud83d\ud83d)"},
        {"high surrogate before a one-letter escape", R"(\ud83d\n)"},
        {"lone low surrogate", R"(\ude00)"},
        {"low before high", R"(\ude00\ud83d)"},
        {"high before no low", R"(\udbff\ue000)"},
        {"digits that are no hex", R"(\u12g4)"},
        {"too few digits", R"(\u12)"},
        {"capital U", R"(\U0041)"},
        {"escape x", R"(\x41)"},
        {"escaped apostrophe", R"(\')"},
        {"escape a", R"(\a)"},
        {"escaped zero", R"(\0)"},
        {"raw tab after an escape", "\\u0041\t"},
        {"raw control after an escape", "\\n\x01"},
    };
    for (const auto& [label, f] : faults) {
        const std::string b = f;
        const std::pair<const char*, std::string> places[] = {
            {"name", frame(R"("A1")", "\"앞" + b + "\"", R"("주력 영역")")},
            {"code", frame("\"" + b + "\"", R"("x")", R"("주력 영역")")},
            {"zone", frame(R"("A1")", R"("x")", "\"" + b + "영역\"")},
            {"member name", R"({"type": "data", "stocks": [{"code": "A1", "na)" + b + R"(me": "x", "rate": 12}]})"},
            {"value not read", R"({"type": "data", "stocks": [{"code": "A1", "memo": [")" + b + R"("], "rate": 12}]})"},
            {"zone counts", R"({"type": "data", "stocks": [], "zone": {"major": ")" + b + R"("}})"},
            {"type", R"({"type": "da)" + b + R"(ta", "stocks": []})"},
        };
        for (const auto& [place, text] : places)
            QTest::addRow("%s in the %s", label, place) << QByteArray::fromStdString(text);
    }
    // The name is left open, so the message stops after a backslash, amid the hex digits, or where
    // the second half of a pair should start; the reader must refuse it within the given size.
    const std::string cut = R"({"type": "data", "stocks": [{"name": ")";
    QTest::newRow("the message ends in an escape") << QByteArray::fromStdString(cut + "\\");
    QTest::newRow("the message ends in a \\u") << QByteArray::fromStdString(cut + "\\u00");
    QTest::newRow("the message ends after a high surrogate") << QByteArray::fromStdString(cut + "\\ud83d");
}
void TestDataFrame::othersAreLeftToTheGeneralParse() {
    QFETCH(QByteArray, frame);
    const std::string text = bytes(frame);
    DataFrameReader reader;
    DataFrame got;
    // Only the refusal is checked; what the reader may have put into got by then is not looked at.
    QVERIFY(!reader.read(text.data(), text.size(), &got));
    FeedDispatcher fast, general(false);
    // Whether the general parse accepts or fails is not fixed here, only that both dispatchers
    // give the same records or the same failure text.
    QCOMPARE(outcome(fast, text), outcome(general, text));
}

// Runs without an application object, as none of these tests needs an event loop.
QTEST_APPLESS_MAIN(TestDataFrame)
#include "test_data_frame.moc"
