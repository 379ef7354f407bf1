/*
 * Checks that a watchlist written with WriteWatchList reads back equal through ReadWatchList, and
 * that a file which doesn't exist yet reads as an empty list. It also checks that damaged
 * watchlists are refused with an EKestrovaError. That error's message names the file and the
 * reason, and the file keeps its text.
 */
#include "watch/WatchListFile.h"

#include "base/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using kestrova::EKestrovaError;
using kestrova::ReadWatchList;
using kestrova::TWatchListFile;
using kestrova::test::ReadFile;
using kestrova::test::TTempDir;

TEST(WatchListFileTest, WrittenListReadsBackAndMissingFileIsAnEmptyList) {
    TTempDir dir;
    // Reading before anything is written gives a default-constructed TWatchListFile, not an error.
    EXPECT_EQ(ReadWatchList(dir.File("watchlist.json")), TWatchListFile{});
    TWatchListFile list;
    list.Sources = {{"/data/EURUSD60.csv", false}, {"/data/exports", true}};
    list.Overrides["/data/EURUSD60.csv"].TimeFrame = kestrova::TTimeFrame::H4;
    // An override may be keyed by a file inside a watched folder. Repeated operator[] on one key
    // fills several fields of the same override.
    list.Overrides["/data/exports/GBPUSD60.csv"].StopLoss = 35;
    list.Overrides["/data/exports/GBPUSD60.csv"].Decimals = 3;
    list.LeftOut = {"/data/exports/old.csv"};
    list.Notifications = false;
    kestrova::WriteWatchList(dir.File("watchlist.json"), list);
    // Equality takes in every field set above, so a field the writer drops or the reader misreads
    // fails here.
    EXPECT_EQ(ReadWatchList(dir.File("watchlist.json")), list);
}

TEST(WatchListFileTest, DamagedFileIsRefusedWithItsReasonAndLeftAsItIs) {
    TTempDir dir;
    const std::string valid =
        R"({"format": 1, "sources": [{"path": "/a.csv", "folder": false}], "overrides": {}, "left_out": [], )"
        R"("notifications": true})";
    struct TCase {
        std::string Text;
        std::string Reason;
    };
    // Each case pairs a text with a fragment that must appear in the error message. The first cuts
    // the valid text at 40 characters, mid-object.
    const TCase cases[] = {
        {valid.substr(0, 40), "parse error"},
        {"[1, 2]", "it holds no JSON object"},
        {R"({"format": 2, "sources": []})", "another format"},
        {R"({"format": 1, "sources": [{"path": 5, "folder": false}], "overrides": {}, "left_out": [], )"
         R"("notifications": true})",
         "type must be string"},
        {R"({"format": 1, "sources": [], "overrides": {"/a.csv": {"time_frame": 9}}, "left_out": [], )"
         R"("notifications": true})",
         "\"time_frame\" is 9, outside 0..6"},
        // Numbers no int holds are refused, not cast.
        {R"({"format": 333333333389259623781718})", "outside its range"},
        {R"({"format": 1e300})", "outside its range"},
        {R"({"format": 1, "sources": [], "overrides": {"/a.csv": {"decimals": 2.5}}, "left_out": [], )"
         R"("notifications": true})",
         "outside its range"},
        {R"({"format": 1, "sources": [], "overrides": {"/a.csv": {"stop_loss": -1e19}}, "left_out": [], )"
         R"("notifications": true})",
         "outside its range"},
        {R"({"format": "1"})", "a whole number is expected"},
    };
    // The baseline must read, so each refusal below comes from the flaw its case carries.
    ASSERT_NO_THROW(ReadWatchList(dir.Write("valid.json", valid)));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Every case overwrites the same file, so the path expected in the message is this one.
        const std::string path = dir.Write("watchlist.json", c.Text);
        try {
            ReadWatchList(path);
            // Reaching this line means the damaged text was accepted.
            ADD_FAILURE() << "read";
        } catch (const EKestrovaError& e) {
            const std::string message = e.what();
            // The message is a fixed prefix naming the path, then the reason, then a fixed ending.
            EXPECT_TRUE(message.starts_with("The watchlist '" + path + "' cannot be read: ")) << message;
            EXPECT_TRUE(message.ends_with(". It is left as it is.")) << message;
            EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
        }
        // A refused read leaves the file's bytes exactly as written.
        EXPECT_EQ(ReadFile(path), c.Text);
    }
}
