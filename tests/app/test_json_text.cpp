/*
 * Checks the text form of numbers, rounding, trimming, UTF-8 validation, and the JSON reader and
 * writer. The larger checks are tables: a slot ending in _data fills the rows, and the slot named
 * without that ending runs once per row. The reader is held against the library's parser on the
 * same bytes, and its limits on nesting and list length are tried on both sides. The writer is
 * checked for its forms and for refusing values nested too deeply.
 */
#include <QtTest>

#include <cmath>

#include "app/ceilings.h"
#include "app/json.h"
#include "app/numtext.h"
#include "app/text.h"

using namespace pelamir;

namespace {

// Equal values of equal kinds all the way down: the library's equality
// takes 1, 1u and 1.0 for one another.
bool same_kinds(const Json& a, const Json& b) {
    // With this test [1] and [1.0] differ, though the library's comparison calls them equal.
    if (a.type() != b.type()) return false;
    // Minus zero equals zero in a comparison of doubles; the sign bit is what tells them apart.
    if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>())) return false;
    if (a.is_array() || a.is_object()) {
        // The loop below watches the end of a alone, so unequal sizes must be ruled out before it.
        // Member names are not compared here; the caller's == covers them.
        if (a.size() != b.size()) return false;
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (!same_kinds(*x, *y)) return false;
    }
    return true;
}

}  // namespace

class TestJsonText : public QObject {
    Q_OBJECT
private slots:
    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("five") << 5.0 << "5.0";
        QTest::newRow("two and a half") << 2.5 << "2.5";
        QTest::newRow("ten") << 10.0 << "10.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        // This row and the next are the two sides of the lower switch to exponent form, and 1e15
        // and 1e16 the two sides of the upper one. Whole values in plain form keep ".0", so the
        // text still shows a floating-point number.
        QTest::newRow("1e-4 stays plain") << 0.0001 << "0.0001";
        QTest::newRow("1e-5 exponent") << 0.00001 << "1e-05";
        QTest::newRow("1.5e-7") << 1.5e-7 << "1.5e-07";
        QTest::newRow("1e15 plain") << 1e15 << "1000000000000000.0";
        QTest::newRow("1e16 exponent") << 1e16 << "1e+16";
        QTest::newRow("1.5e16") << 1.5e16 << "1.5e+16";
        QTest::newRow("1e300") << 1e300 << "1e+300";
        // The sum is not the double nearest to 0.3, so "0.3" would read back as a different value.
        // The text has as many digits as the round trip needs.
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("eighth") << 123456789.125 << "123456789.125";
        QTest::newRow("negative") << -3.25 << "-3.25";
        QTest::newRow("rate") << 29.97 << "29.97";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(number_text(value)), text);
    }

    void integerTextAndFloorDiv() {
        QCOMPARE(QString::fromStdString(number_text(int64_t(-42))), QString("-42"));
        // Rounds down, not toward zero as the / operator does: -81 / 2 is -40 in C++, while the
        // floor of -40.5 is -41. Positive and exact quotients come out the same either way.
        QCOMPARE(floor_div(-81, 2), int64_t(-41));
        QCOMPARE(floor_div(81, 2), int64_t(40));
        QCOMPARE(floor_div(-1, 2), int64_t(-1));
        QCOMPARE(floor_div(-80, 2), int64_t(-40));
    }

    void halfEvenOnBinaryValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.5 to even") << 0.5 << 0 << "0";
        QTest::newRow("1.5 to even") << 1.5 << 0 << "2";
        QTest::newRow("2.5 to even") << 2.5 << 0 << "2";
        // No double equals 2.675; the nearest lies slightly below it, so this is no tie and goes
        // down. 0.125 is stored exactly, so it is a true tie and goes to the even digit 2.
        QTest::newRow("2.675 is below half") << 2.675 << 2 << "2.67";
        QTest::newRow("0.125 exact half") << 0.125 << 2 << "0.12";
    }
    void halfEvenOnBinaryValue() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(fixed_text(value, decimals)), text);
    }

    void trimUsesTheWholeWhiteSpaceSet() {
        // The wide space and the no-break space at the ends go as well as the ASCII blanks, while
        // the blank between the letters stays.
        QCOMPARE(trim(QString::fromUtf8("\xe3\x80\x80 a b\t\r\n\xc2\xa0")), QString("a b"));
        QCOMPARE(trim(QString(QChar(0x1c)) + "x" + QChar(0x1f)), QString("x"));
        QCOMPARE(trim(QString(QChar(0x200b)) + "x"), QString(QChar(0x200b)) + "x");  // zero-width space is not blank
        QCOMPARE(trim(std::string("  2.5.0 ")), std::string("2.5.0"));
        QCOMPARE(lower(QStringLiteral("ON")), QStringLiteral("on"));
    }

    void utf8Validation_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("abc") << true;
        QTest::newRow("korean") << QByteArray("\xea\xb0\x80") << true;
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << true;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
        QTest::newRow("truncated") << QByteArray("\xea\xb0") << false;
        // This row and the two after it have lead and continuation bytes in the right places. They
        // are refused for what they encode: a longer form than needed, a surrogate, and a code
        // point past the last one.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    }
    void utf8Validation() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(is_valid_utf8(bytes.constData(), size_t(bytes.size())), valid);
    }

    void parseKeepsOrderAndNumberKind() {
        Json doc;
        // 12 and 12.0 must stay apart, and the members must keep their order instead of being
        // sorted. 2.5e3 is a floating-point number, so it is written as 2500.0.
        QVERIFY(json_parse(QByteArray("{\"b\": 12, \"a\": 12.0, \"c\": [1, 2.5e3]}"), &doc));
        QCOMPARE(QString::fromStdString(json_dump(doc)), QString("{\"b\": 12, \"a\": 12.0, \"c\": [1, 2500.0]}"));
    }

    // The same document as the library's own parser builds, also for large
    // objects (looked up through an index from 16 members on) and names given
    // twice (first place, last value).
    void parseSameAsTheLibrary_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Builds an object of n numbered members followed by the tail. A comma follows each
        // numbered member, so the tail must not be empty: object_of(2, "\"z\": true") gives {"k0":
        // 0, "k1": 1, "z": true}.
        auto object_of = [](int n, const QByteArray& tail) {
            QByteArray b = "{";
            for (int i = 0; i < n; ++i) b += "\"k" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ", ";
            return b + tail + "}";
        };
        // The second "a" replaces the value at the first one's place, so the result is {"a": {"c":
        // 3}, "b": [2]}.
        QTest::newRow("small, name twice") << QByteArray("{\"a\": 1, \"b\": [2], \"a\": {\"c\": 3}}");
        QTest::newRow("large, early name again") << object_of(40, "\"k3\": \"again\", \"k39\": [1, {\"x\": 2}]");
        // k0 to k15 are 16 names, so the repeated k0 comes just as the index starts to be used and
        // must be found among the names read before it.
        QTest::newRow("index made at the 16th name") << object_of(16, "\"k0\": null");
        QTest::newRow("large object inside arrays")
            << "[[" + object_of(20, "\"k19\": 1.5") + ", " + object_of(2, "\"z\": true") + "], {}, []]";
        QTest::newRow("objects nested in a large one")
            << object_of(30, "\"n\": " + object_of(30, "\"k1\": -1") + ", \"k29\": \"\u00e9\"");
        QTest::newRow("scalars") << QByteArray("[null, true, false, -5, 18446744073709551615, 1.5e300, 0.1, \"\"]");
        QTest::newRow("a bare value") << QByteArray("  \"text\"  ");
        // Where the fast reader and the library could differ on the kind of a
        // number: signed zero, both ends of the integers, exponents.
        QTest::newRow("number kinds")
            << QByteArray("[-0, -0.0, 0, -1, -9223372036854775808, 9223372036854775807, 9223372036854775808, "
                          "-9223372036854775809, 18446744073709551616, 1E2, 1e-7, 5e-324, -0e0]");
        // "-0" inside a name or a string is plain text; just the one in the list is a number.
        QTest::newRow("minus zero among other text") << QByteArray("{\"a-0\": \"-0\", \"b\": [-0 ]}");
        QTest::newRow("escapes") << QByteArray("[\"\\u0000\", \"\\ud83d\\ude00\", \"\\u00e9\\n\\t\\\"\\\\\\/\", \"\\u2028\"]");
    }
    void parseSameAsTheLibrary() {
        QFETCH(QByteArray, bytes);
        Json ours;
        QVERIFY(json_parse(bytes, &ours));
        // The library's parser throws on bad input, so the rows must hold valid JSON.
        const Json library = Json::parse(bytes.toStdString());
        QCOMPARE(QString::fromStdString(json_dump(ours)), QString::fromStdString(json_dump(library)));
        QVERIFY(ours == library);
        // The kind depends on the size of the number: 9223372036854775807 is a signed integer, one
        // more is unsigned, and 18446744073709551616 fits neither and becomes floating-point.
        QVERIFY(same_kinds(ours, library));
    }

    // A reply read within a ceiling keeps the first entries of every array
    // and object and reads past the rest, whatever it holds; a name already
    // kept still takes its last value; what went is counted once.
    void parseWithinACeiling_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("dropped");
        QTest::newRow("at the ceiling") << QByteArray("[1, 2, 3]") << "[1, 2, 3]" << 0;
        QTest::newRow("an array beyond it") << QByteArray("[1, 2, 3, 4, 5]") << "[1, 2, 3]" << 2;
        // With a ceiling of 3 the last two entries go. They count as two, whatever lies inside
        // them.
        QTest::newRow("containers beyond it, nested")
            << QByteArray(R"([[1], {"a": [2]}, 3, [[4, [5]]], {"b": {"c": [6]}}])") << R"([[1], {"a": [2]}, 3])" << 2;
        // d and e are dropped. The second "a" is no new member, so it costs nothing and puts 9 in
        // the first place.
        QTest::newRow("members beyond it")
            << QByteArray(R"({"a": 1, "b": 2, "c": 3, "d": [4], "a": 9, "e": {"f": 5}})") << R"({"a": 9, "b": 2, "c": 3})"
            << 2;
        // x and y lose one entry each and the outer object loses w, which makes three.
        QTest::newRow("every level")
            << QByteArray(R"({"x": [1, 2, 3, 4], "y": {"p": 1, "q": 2, "r": 3, "s": 4}, "z": [], "w": 0})")
            << R"({"x": [1, 2, 3], "y": {"p": 1, "q": 2, "r": 3}, "z": []})" << 3;
        // k0 to k2 are kept and k3 to k19 dropped, which is 17. The second k2 updates its kept
        // member, but the second k19 names one that was not kept and is counted again, giving 18.
        QString many = "{";
        for (int i = 0; i < 20; ++i) many += QString("\"k%1\": %1, ").arg(i);
        many += "\"k2\": \"again\", \"k19\": 0}";
        QTest::newRow("a large object: a kept name again, a dropped one again")
            << many.toUtf8() << R"({"k0": 0, "k1": 1, "k2": "again"})" << 18;
    }
    void parseWithinACeiling() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kept);
        QFETCH(int, dropped);
        Json doc;
        ListCuts cuts("test");
        QVERIFY(json_parse_within(bytes, 3, cuts, &doc));
        QCOMPARE(QString::fromStdString(json_dump(doc)), kept);
        QCOMPARE(cuts.dropped_total(), size_t(dropped));
        // Reading past the surplus entries does not end the check of the text: what follows the
        // closed list still makes the parse fail.
        QVERIFY(!json_parse_within("[1, 2, 3, 4] x", 3, cuts, &doc));
    }

    void parseFailures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("bom") << QByteArray("\xef\xbb\xbf{}");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("html") << QByteArray("<html></html>");
        QTest::newRow("trailing garbage") << QByteArray("{} x");
        QTest::newRow("invalid utf-8 in string") << QByteArray("{\"a\": \"\xff\"}");
        // Nesting past the bound is no JSON, however it goes on.
        QTest::newRow("100,000 nested lists") << QByteArray(100000, '[') + QByteArray(100000, ']');
        // With no closing bracket the refusal has to come from the depth reached, not from
        // matching the ends.
        QTest::newRow("100,000 nested lists, unclosed") << QByteArray(100000, '[');
        QTest::newRow("100,000 nested objects") << QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray(100000, '}');
        QTest::newRow("one past the bound") << QByteArray(kJsonMaxDepth + 1, '[') + QByteArray(kJsonMaxDepth + 1, ']');
    }
    void parseFailures() {
        QFETCH(QByteArray, bytes);
        Json doc;
        QVERIFY(!json_parse(bytes, &doc));
    }

    // The bound itself reads; brackets inside strings, escaped quotes among
    // them, are no nesting.
    void nestingUpToTheBoundReads() {
        Json doc;
        QVERIFY(json_parse(QByteArray(kJsonMaxDepth, '[') + QByteArray(kJsonMaxDepth, ']'), &doc));
        // The string is an escaped quote and 1000 brackets, hence the 1001 characters below.
        // Taking the escaped quote for the end of the string would count those brackets as nesting
        // and refuse the text.
        const QByteArray text = "[\"\\\"" + QByteArray(1000, '[') + "\", {\"{{{\": \"]]]\"}]";
        QVERIFY(json_parse(text, &doc));
        QCOMPARE(doc[0].get<std::string>().size(), size_t(1001));
        QString why;
        // "{{" is wrong JSON already, yet the reason given must be the depth.
        QVERIFY(!json_parse(QByteArray(300, '{'), &doc, &why));
        QVERIFY2(why.contains("nested deeper than 256"), qPrintable(why));
    }

    // A value built deeper than any read one is refused by the writer, not
    // run into the stack.
    void writerRefusesValuesPastItsBound() {
        Json deep = Json::array();
        for (int i = 0; i < 100000; ++i) {
            Json outer = Json::array();
            // Moving keeps each step cheap; a copy would walk through the whole nest built so far.
            outer.push_back(std::move(deep));
            deep = std::move(outer);
        }
        QVERIFY_EXCEPTION_THROWN(json_dump(deep), std::length_error);
        Json ok = Json::array();
        // One array wrapped kJsonMaxDepth + 8 times is kJsonMaxDepth + 9 levels, written as two
        // brackets each. The writer's bound thus lies above the reader's, so a value read at full
        // depth can still be wrapped in a few more levels and written.
        for (int i = 0; i < kJsonMaxDepth + 8; ++i) {
            Json outer = Json::array();
            outer.push_back(std::move(ok));
            ok = std::move(outer);
        }
        QCOMPARE(json_dump(ok).size(), size_t(2 * (kJsonMaxDepth + 9)));
    }

    void writerForms() {
        Json doc = Json::object();
        doc["이름"] = "삼성\"전자\"\n";
        doc["x"] = 1.0;
        doc["e"] = "\xf0\x9f\x98\x80";  // outside the basic plane
        doc["ls"] = "\xe2\x80\xa8";
        QCOMPARE(QString::fromStdString(json_dump(doc)),
                 QString("{\"\\uc774\\ub984\": \"\\uc0bc\\uc131\\\"\\uc804\\uc790\\\"\\n\", \"x\": 1.0, "
                         "\"e\": \"\\ud83d\\ude00\", \"ls\": \"\\u2028\"}"));
        // Here the non-ASCII characters stay as they are, U+2028 included; quotes and line feeds
        // are still escaped.
        QCOMPARE(QString::fromStdString(json_dump_kept(doc)),
                 QString::fromUtf8("{\"이름\": \"삼성\\\"전자\\\"\\n\", \"x\": 1.0, \"e\": \"\xf0\x9f\x98\x80\", "
                                   "\"ls\": \"\xe2\x80\xa8\"}"));
        JsonWriteOptions script;
        script.ascii = false;
        // U+2028 is allowed inside a JSON string, but older JavaScript takes it for the end of a
        // line. This option escapes it even where other non-ASCII text is kept.
        script.script_safe = true;
        QVERIFY(QString::fromStdString(json_dump(doc, script)).contains("\"ls\": \"\\u2028\""));
        JsonWriteOptions indented;
        indented.indent = 2;
        indented.ascii = false;
        // Empty containers stay on one line, also at an inner level.
        QCOMPARE(QString::fromStdString(json_dump(Json::parse("{\"a\": [1, {}], \"b\": []}"), indented)),
                 QString("{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": []\n}"));
        // JSON requires an escape for control characters below U+0020; 0x7f is not among them and
        // is written as it is.
        QCOMPARE(QString::fromStdString(json_dump(Json("\x01\x7f"))), QString("\"\\u0001\x7f\""));
    }

    void truthiness_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<bool>("truthy");
        for (const char* f : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"}) QTest::newRow(f) << QByteArray(f) << false;
        // A container is judged by whether it has entries, not by what they hold, so [0] is true.
        // A string of one blank is not empty and is true as well.
        for (const char* t : {"true", "1", "-0.5", "\" \"", "[0]", "{\"a\": null}"}) QTest::newRow(t) << QByteArray(t) << true;
    }
    void truthiness() {
        QFETCH(QByteArray, doc);
        QFETCH(bool, truthy);
        Json v;
        QVERIFY(json_parse(doc, &v));
        QCOMPARE(json_truthy(v), truthy);
    }

    void textForm() {
        // The form is not JSON: true gets a capital letter, and a string comes without quotes and
        // with its leading blank kept. 3.0 does not shrink to 3.
        QCOMPARE(json_text_form(Json::parse("true")), std::string("True"));
        QCOMPARE(json_text_form(Json::parse("2.5")), std::string("2.5"));
        QCOMPARE(json_text_form(Json::parse("3.0")), std::string("3.0"));
        QCOMPARE(json_text_form(Json::parse("-7")), std::string("-7"));
        QCOMPARE(json_text_form(Json::parse("\" 2.5.0\"")), std::string(" 2.5.0"));
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "test_json_text.moc"
