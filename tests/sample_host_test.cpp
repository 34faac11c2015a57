// The sample host's pure parts: its sample records, the CSV sheet it composes,
// its options and its report.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "sample_host/host_options.h"
#include "sample_host/sample_sets.h"
#include "sample_host/script_report.h"
#include "sample_host/sheet_csv.h"

namespace {

int won_legs(const HostSetRecord& set, int seat) {
    int won = 0;
    for (int i = 0; i < set.leg_count; ++i) won += set.legs[i].winner == seat ? 1 : 0;
    return won;
}

TEST(SampleHost, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        const char* what;
        const char* text;
        const char* field;
    } cases[] = {
        {"plain field unchanged", "Tanaka", "Tanaka"},
        {"comma quoted", "a,b", "\"a,b\""},
        {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line break quoted", "two\r\nlines", "\"two\r\nlines\""},
        {"empty field", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.field, csv_field(c.text)) << c.what;
}

TEST(SampleHost, SampleRecordsAreConsistent) {
    const HostSetList* list = sample_set_list();
    EXPECT_EQ(list, sample_set_list()) << "the list is built once";
    ASSERT_EQ(4, list->set_count) << "four stored sets";
    ASSERT_NE(nullptr, list->current_set) << "current set present";
    EXPECT_EQ(0, list->current_set->closed) << "current set is open";
    EXPECT_GT(list->current_set->leg_count, 0) << "current set has legs";
    for (int i = 0; i < list->set_count; ++i) {
        const HostSetRecord& set = list->stored_sets[i];
        EXPECT_EQ(&set, find_sample_set(&set)) << "stored set " << i << " found by address";
        EXPECT_FALSE(is_current_sample_set(&set)) << "stored set " << i << " is not current";
        for (int seat = 0; seat < 2; ++seat) {
            EXPECT_NE(nullptr, memchr(set.players[seat].name, '\0', 76))
                << "set " << i << " seat " << seat << ": name terminated within 76 bytes";
            EXPECT_EQ(won_legs(set, seat), set.players[seat].tally)
                << "set " << i << " seat " << seat << ": tally matches the legs won";
        }
    }
    EXPECT_EQ(list->current_set, find_sample_set(list->current_set)) << "current set found";
    EXPECT_TRUE(is_current_sample_set(list->current_set)) << "current set is current";
    EXPECT_EQ(nullptr, find_sample_set(list)) << "the list itself is no set";
    EXPECT_EQ(nullptr, find_sample_set(reinterpret_cast<const char*>(list->stored_sets) + 4))
        << "inner address refused";
    EXPECT_EQ(nullptr, find_sample_set(nullptr)) << "null refused";
    const HostSetRecord* sets = list->stored_sets;
    EXPECT_GT(sets[0].players[0].tally, sets[0].players[1].tally) << "first player leads set 1";
    EXPECT_GT(sets[1].players[1].tally, sets[1].players[0].tally) << "second player leads set 2";
    EXPECT_EQ(sets[2].players[0].tally, sets[2].players[1].tally) << "set 3 tied";
    EXPECT_GT(sets[2].leg_count, 0) << "set 3 has legs";
    EXPECT_EQ(0, sets[3].leg_count) << "set 4 has no legs";
    EXPECT_EQ(1, sets[1].players[1].is_computer) << "a computer in set 2";
    EXPECT_EQ(2, sets[1].players[1].computer_level) << "the computer at level 3";
    EXPECT_EQ(1, sets[1].set_mode) << "set 2 is in a match";
    EXPECT_EQ(2, sets[1].set_ordinal) << "set 2 is the match's third set";
}

TEST(SampleHost, NamesFollowTheCodePage) {
    const SampleNames& japanese = sample_names_for_code_page(932);
    EXPECT_STREQ("\x8e\x52\x93\x63", japanese.yamada) << "Shift-JIS name on code page 932";  // 山田
    EXPECT_STREQ("\x83\x75\x83\x89\x83\x45\x83\x93", japanese.brown) << "katakana on code page 932";  // ブラウン
    for (unsigned page : {1252u, 1250u, 437u}) {
        const SampleNames& names = sample_names_for_code_page(page);
        const char* all[] = {names.tanaka, names.suzuki, names.yamada, names.brown,
                             names.sato, names.sakura, names.yamada_taro};
        for (const char* name : all) {
            bool ascii = true;
            for (const char* p = name; *p; ++p) ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
            EXPECT_TRUE(ascii) << "code page " << page << ": \"" << name << "\" should be romanised";
        }
    }
    const SampleNames& names = sample_names_for_code_page(GetACP());
    EXPECT_STREQ(names.yamada, sample_set_list()->stored_sets[2].players[0].name)
        << "the records hold the system's names";
}

TEST(SampleHost, SheetsFollowTheCsvLayout) {
    const HostSetList* list = sample_set_list();
    const SampleNames& names = sample_names_for_code_page(GetACP());
    const std::string tanaka = names.tanaka, suzuki = names.suzuki, yamada = names.yamada, brown = names.brown;
    const std::string sato = names.sato, sakura = names.sakura;
    struct Case {
        const char* what;
        int set;
        std::string sheet;
    } cases[] = {
        {"set 1 sheet", 0,
         "ScoreSheet,tq7_sheet\r\nSet number,1\r\nSet in match,\r\nState,Closed\r\nLegs,3\r\n"
         "Player,Name,Kind,Level,Legs won\r\n1," + tanaka + ",Human,,2\r\n2," + suzuki + ",Human,,1\r\n"
         "Leg,Winner," + tanaka + "," + suzuki + "\r\n1,1,18,\r\n2,2,,21\r\n3,1,15,\r\n"},
        {"set 2 sheet: computer, ordinal, leg without winner", 1,
         "ScoreSheet,tq7_sheet\r\nSet number,2\r\nSet in match,3\r\nState,Closed\r\nLegs,4\r\n"
         "Player,Name,Kind,Level,Legs won\r\n1," + suzuki + ",Human,,1\r\n2,COM,Computer,3,2\r\n"
         "Leg,Winner," + suzuki + ",COM (Lv.3)\r\n1,2,,24\r\n2,1,19,\r\n3,,,\r\n4,2,,17\r\n"},
        {"set 3 sheet: names in the ANSI code page, winner without figure", 2,
         "ScoreSheet,tq7_sheet\r\nSet number,3\r\nSet in match,\r\nState,Closed\r\nLegs,2\r\n"
         "Player,Name,Kind,Level,Legs won\r\n1," + yamada + ",Human,,1\r\n2," + brown + ",Human,,1\r\n"
         "Leg,Winner," + yamada + "," + brown + "\r\n1,2,,27\r\n2,1,,\r\n"},
        {"set 4 sheet: no legs", 3,
         "ScoreSheet,tq7_sheet\r\nSet number,4\r\nSet in match,\r\nState,Closed\r\nLegs,0\r\n"
         "Player,Name,Kind,Level,Legs won\r\n1," + sato + ",Human,,0\r\n2," + sakura + ",Human,,0\r\n"
         "Leg,Winner," + sato + "," + sakura + "\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.sheet, compose_sheet_csv(list->stored_sets[c.set], false)) << c.what;
    const std::string current = compose_sheet_csv(*list->current_set, true);
    EXPECT_NE(std::string::npos, current.find("State,Open\r\n")) << "current sheet is open:\n" << current;
    EXPECT_NE(std::string::npos, current.find("Set in match,1\r\n"))
        << "current set's ordinal shown + 1:\n" << current;
}

TEST(SampleHost, SheetsQuoteAndBoundOddNames) {
    HostSetRecord odd = {};
    strcpy(odd.players[0].name, "Smith, Jr.");
    memset(odd.players[1].name, 'x', sizeof(odd.players[1].name));  // no NUL at all
    odd.leg_count = 2;  // no legs pointer: nothing is read
    const std::string sheet = compose_sheet_csv(odd, false);
    EXPECT_NE(std::string::npos, sheet.find("1,\"Smith, Jr.\",Human")) << "name with comma quoted:\n" << sheet;
    EXPECT_NE(std::string::npos, sheet.find(std::string(76, 'x') + ",Human"))
        << "unterminated name bounded:\n" << sheet;
    ASSERT_GE(sheet.size(), 2u);
    EXPECT_EQ("\r\n", sheet.substr(sheet.size() - 2)) << "sheet ends with a line end";
}

TEST(SampleHost, OptionsAreParsedOrRefused) {
    const char* plain[] = {"sample_host.exe"};
    HostOptions options = parse_host_options(1, plain);
    EXPECT_TRUE(options.valid) << "no options";
    EXPECT_EQ("", options.module_path);
    EXPECT_EQ("", options.script_dir);
    EXPECT_EQ(-1, options.output_row);
    const char* full[] = {"x", "--script", "out", "--output-row", "2", "--module", "m\\tq7_sheet.tq7"};
    options = parse_host_options(7, full);
    EXPECT_TRUE(options.valid) << "all options";
    EXPECT_EQ("out", options.script_dir);
    EXPECT_EQ(2, options.output_row);
    EXPECT_EQ("m\\tq7_sheet.tq7", options.module_path);
    struct Refused {
        const char* what;
        int count;
        const char* arguments[5];
    } refused[] = {
        {"bad row", 5, {"x", "--script", "out", "--output-row", "two"}},
        {"row without script", 3, {"x", "--output-row", "1"}},
        {"missing value", 2, {"x", "--module"}},
        {"unknown option", 2, {"x", "--fast"}},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(parse_host_options(r.count, r.arguments).valid) << r.what << " should be refused";
}

TEST(SampleHost, ReportListsRowsCountsAndItsResult) {
    ScriptReport report;
    report.rows.push_back("Set 1");
    report.counts.handed_out = 1;
    report.counts.released = 1;
    std::string text = compose_script_report(report);
    EXPECT_NE(std::string::npos, text.find("row 0: Set 1\r\n")) << "report lists rows:\n" << text;
    EXPECT_NE(std::string::npos, text.find("texts not released: 0\r\n")) << "report counts texts:\n" << text;
    EXPECT_NE(std::string::npos, text.find("result: PASS\r\n")) << "report passes without failures:\n" << text;
    EXPECT_EQ(std::string::npos, text.find("output given at")) << "no moment without an Output:\n" << text;
    report.output_given_at = 133456789012345678ULL;  // beyond 32 bits
    text = compose_script_report(report);
    EXPECT_NE(std::string::npos, text.find("output given at: 133456789012345678\r\n"))
        << "report gives the moment of Output:\n" << text;
    report.failures.push_back("no dialog appeared");
    text = compose_script_report(report);
    EXPECT_NE(std::string::npos, text.find("failure: no dialog appeared\r\nresult: FAIL\r\n"))
        << "report fails:\n" << text;
}

}  // namespace
