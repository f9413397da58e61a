// Documents: on macOS a missing one gives the notice box of osascript with the path on its
// second line, an existing one goes to the system's opener open; elsewhere a missing one is
// said on the standard output and an existing one goes to the desktop's opener. Each start
// is awaited, and no command is read by a shell, so a path with quotes stays one path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "korvbar/korvbar.h"
#include "korvbar/korvbar_settings.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;

class KorvbarDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("korvbar_documents_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        log_ = root_ / "started.log";
        // Each stub writes its word and then each argument on a line of its own.
        for (const char* word : {"osascript", "open", "xdg-open"}) {
            const fs::path s = root_ / "bin" / word;
            std::ofstream(s) << "#!/bin/sh\n{ echo '" << word << "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '"
                             << log_.string() << "'\n";
            fs::permissions(s, fs::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        old_tag_ = korvbar::Toolbar_Settings.Platform_Tag;
        korvbar::Toolbar_Settings.Platform_Tag = "MACO";
    }

    void TearDown() override {
        korvbar::Toolbar_Settings.Platform_Tag = old_tag_;
        ::setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(root_);
    }

    std::vector<std::string> started() const { return odx_test::lines_of(odx_test::file_text(log_.string())); }

    fs::path root_, log_;
    std::string old_path_, old_tag_;
};

TEST_F(KorvbarDocuments, OnMacosAMissingDocumentGivesTheNoticeAndAnExistingOneGoesToOpen) {
    struct Case {
        std::string name;
        bool exists;
    };
    const Case cases[] = {{"Docs/tensora.pdf", false}, {"Docs/valsum.pdf", true}, {"Docs/it's \"new\".pdf", false},
                          {"Docs/it's \"new\" too.pdf", true}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const fs::path p = root_ / c.name;
        if (c.exists) {
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "%PDF\n";
        }
        korvbar::Open_Document(p.string());
        std::string quoted;
        for (char ch : p.string()) {
            if (ch == '"' || ch == '\\') quoted += '\\';
            quoted += ch;
        }
        if (c.exists) {
            expected.insert(expected.end(), {"open", p.string()});
        } else {
            expected.insert(expected.end(), {"osascript", "-e",
                                             "display dialog \"File not found:\\n" + quoted +
                                                 "\" buttons {\"Okay\"} default button 1 with icon 2"});
        }
    }
    EXPECT_EQ(started(), expected);
}

TEST_F(KorvbarDocuments, OnLinuxAnExistingDocumentGoesWholeToTheDesktopsOpener) {
    korvbar::Toolbar_Settings.Platform_Tag = "LINU";
    std::vector<std::string> expected;
    for (const char* name : {"Docs/valsum.pdf", "Docs/it's \"new\" too.pdf", "Docs/gone.pdf"}) {
        const fs::path p = root_ / name;
        if (std::string(name) != "Docs/gone.pdf") {
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "%PDF\n";
            expected.insert(expected.end(), {"xdg-open", p.string()});
        }
        testing::internal::CaptureStdout();
        korvbar::Open_Document(p.string());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said, fs::exists(p) ? "" : "File not found: " + p.string() + "\n") << name;
    }
    EXPECT_EQ(started(), expected);
}

}  // namespace
