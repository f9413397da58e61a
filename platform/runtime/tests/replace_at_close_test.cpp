// Files that replace a user's file: written beside it and renamed over it at a clean
// close, so that a killed, failed or short-of-disk run leaves the old file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "runtime/unformatted.h"
#include "test_support/test_folder.h"

namespace fs = std::filesystem;

namespace {

class ReplaceAtClose : public ::testing::Test {
protected:
    fs::path dir;
    const std::string old_text = "old line 1\nold line 2\n";
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rt_replace_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        rt::close_all();
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void spit(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    int entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
    // Size of the one temporary file in the folder (-1 when there is none).
    long long temp_size() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string()[0] == '.') return static_cast<long long>(e.file_size());
        return -1;
    }
};

TEST_F(ReplaceAtClose, TheOldFileStaysUntilTheCloseAndNoTemporaryFileRemains) {
    const std::string p = path("run.out");
    spit(p, old_text);
    ASSERT_TRUE(rt::open_write(20, p, rt::Replace::at_close).ok());
    EXPECT_EQ(rt::unit_file_name(20), p);
    ASSERT_TRUE(rt::write_record(20, "new").ok());
    rt::flush(20);
    EXPECT_EQ(slurp(p), old_text);
    EXPECT_EQ(entries(), 2);
    ASSERT_TRUE(rt::close(20).ok());
    EXPECT_EQ(slurp(p), "new\n");
    EXPECT_EQ(entries(), 1);
}

// Nothing is lost: a file that existed keeps its old text, a new one what was written.
TEST_F(ReplaceAtClose, DiscardKeepsOldFilesAndTheNewOnesAsWritten) {
    spit(path("a.out"), old_text);
    ASSERT_TRUE(rt::open_write(20, path("a.out"), rt::Replace::at_close).ok());
    ASSERT_TRUE(rt::open_write(21, path("b.out"), rt::Replace::at_close).ok());
    EXPECT_TRUE(rt::file_exists(path("b.out")));
    rt::write_record(20, "half a listing");
    rt::write_record(21, "the messages of a first run");
    rt::discard_all();
    EXPECT_EQ(slurp(path("a.out")), old_text);
    EXPECT_EQ(slurp(path("b.out")), "the messages of a first run\n");
    EXPECT_EQ(entries(), 2);
}

TEST_F(ReplaceAtClose, InPlaceWritesTheFileAtOnce) {
    const std::string p = path("run.log");
    spit(p, old_text);
    ASSERT_TRUE(rt::open_write(20, p, rt::Replace::in_place).ok());
    rt::write_record(20, "log");
    rt::flush(20);
    EXPECT_EQ(slurp(p), "log\n");
    rt::discard_all();
    EXPECT_EQ(slurp(p), "log\n");
}

TEST_F(ReplaceAtClose, PermissionsAndSymbolicLinksAreKept) {
    const std::string target = path("target.pcr"), link = path("link.pcr");
    spit(target, old_text);
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, link);
    ASSERT_TRUE(rt::open_write(20, link, rt::Replace::at_close).ok());
    rt::write_record(20, "new");
    ASSERT_TRUE(rt::close(20).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(target), "new\n");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link to a pipe (as to /dev/null) is written through: the pipe stays a pipe and gets the
// lines, where a replacement would leave a plain file in its place.
TEST_F(ReplaceAtClose, ALinkToAPipeIsWrittenThroughNotReplaced) {
    const std::string fifo = path("pipe"), link = path("out.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(rt::open_write(20, link, rt::Replace::at_close).ok());
    rt::write_record(20, "through");
    ASSERT_TRUE(rt::close(20).ok());
    char buf[64] = {};
    const ssize_t n = ::read(reader, buf, sizeof buf - 1);
    ::close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? std::size_t(n) : 0), "through\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(ReplaceAtClose, CloseDeleteRemovesTheOldFileAndTheNewOne) {
    const std::string p = path("scratch.tmp");
    spit(p, old_text);
    ASSERT_TRUE(rt::open_write(20, p, rt::Replace::at_close).ok());
    rt::write_record(20, "x");
    EXPECT_TRUE(rt::close_delete(20).ok());
    EXPECT_EQ(entries(), 0);
}

TEST_F(ReplaceAtClose, AFailedStopKeepsTheOldFileAndAFinishedOneCommits) {
    const std::string p = path("run.sum");
    for (int code : {0, 1, 2}) {
        spit(p, old_text);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rt::open_write(20, p, rt::Replace::at_close);
            rt::write_record(20, "new");
            rt::stop_program(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), code);
        EXPECT_EQ(slurp(p), code == 0 ? std::string("new\n") : old_text) << "code " << code;
        EXPECT_EQ(entries(), 1) << "code " << code;
    }
}

// The child writes slowly; the parent kills it once part of the new file is written.
TEST_F(ReplaceAtClose, AKillDuringTheWriteLeavesTheOldFileWhole) {
    const std::string p = path("job.pcr");
    for (int sig : {SIGKILL, SIGTERM, SIGINT}) {
        spit(p, old_text);
        // The child says on a pipe when part of the new file is written, then goes on writing.
        int written[2];
        ASSERT_EQ(::pipe(written), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(written[0]);
            rt::open_write(1, p, rt::Replace::at_close);
            for (int i = 0; i < 100000; ++i) {
                rt::write_record(1, "a record of the new control file");
                rt::flush(1);
                if (i == 10 && ::write(written[1], "w", 1) != 1) _exit(3);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            rt::close(1);
            _exit(0);
        }
        ::close(written[1]);
        char byte = 0;
        ASSERT_EQ(::read(written[0], &byte, 1), 1);
        ::close(written[0]);
        EXPECT_GE(temp_size(), 200);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(slurp(p), old_text) << "signal " << sig;
        // An interrupt or a termination takes its temporary file away; a kill cannot.
        if (sig != SIGKILL) {
            EXPECT_EQ(entries(), 1) << "signal " << sig;
        }
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != fs::path(p)) fs::remove(e.path());
    }
}

// A file-size limit makes the writes fail: the old file stays, the close says so, and
// the stop of a run that would have finished exits 1 with the message.
TEST_F(ReplaceAtClose, AWriteErrorKeepsTheOldFileAndFailsTheRun) {
    const std::string p = path("big.out");
    spit(p, old_text);
    const std::string report = path("report.txt");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        rt::open_write(20, p, rt::Replace::at_close);
        for (int i = 0; i < 2000; ++i) rt::write_record(20, "a line of a listing that grows past the limit");
        const rt::IoResult closed = rt::close(20);
        std::ofstream(report) << (closed.ok() ? "ok" : "error") << "\n" << rt::first_write_error() << "\n";
        rt::stop_program(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(p), old_text);
    const std::string r = slurp(report);
    EXPECT_EQ(r.substr(0, 6), "error\n");
    EXPECT_NE(r.find("Write error on '" + p + "': File too large"), std::string::npos) << r;
    EXPECT_EQ(entries(), 2);
}

// The outputs of a run replace the old files together at the commit, not one by one
// at their closes.
TEST_F(ReplaceAtClose, HeldFilesAreRenamedTogetherAtTheCommit) {
    spit(path("a.out"), old_text);
    spit(path("b.pcr"), old_text);
    rt::hold_replacements();
    ASSERT_TRUE(rt::open_write(20, path("a.out"), rt::Replace::at_close).ok());
    ASSERT_TRUE(rt::open_write(21, path("b.pcr"), rt::Replace::at_close).ok());
    rt::write_record(20, "new a");
    rt::write_record(21, "new b");
    ASSERT_TRUE(rt::close(20).ok());
    EXPECT_EQ(slurp(path("a.out")), old_text);  // closed, not yet in place
    EXPECT_EQ(entries(), 4);
    // The unit still open is closed by the commit.
    ASSERT_TRUE(rt::commit_replacements({path("b.pcr")}).ok());
    EXPECT_FALSE(rt::is_open(21));
    EXPECT_EQ(slurp(path("a.out")), "new a\n");
    EXPECT_EQ(slurp(path("b.pcr")), "new b\n");
    EXPECT_EQ(entries(), 2);
    EXPECT_FALSE(rt::replacements_held());
}

// A file written at every cycle: only its last version is kept for the commit, and a
// discard leaves the old file.
TEST_F(ReplaceAtClose, ALaterVersionOfAHeldFileTakesThePlaceOfTheEarlier) {
    const std::string p = path("job1.kvs");
    for (bool commit : {false, true}) {
        spit(p, old_text);
        rt::hold_replacements();
        for (int cycle = 1; cycle <= 3; ++cycle) {
            ASSERT_TRUE(rt::open_write(130, p, rt::Replace::at_close).ok());
            rt::write_record(130, "cycle " + std::to_string(cycle));
            ASSERT_TRUE(rt::close(130).ok());
            EXPECT_EQ(entries(), 2) << cycle;
        }
        if (commit) {
            ASSERT_TRUE(rt::commit_replacements().ok());
        } else {
            rt::discard_replacements();
        }
        EXPECT_EQ(slurp(p), commit ? std::string("cycle 3\n") : old_text);
        EXPECT_EQ(entries(), 1);
    }
}

// A held file waits for its flush to disk until the commit: however many versions the
// run writes, appends to or discards, no descriptor stays open after the commit.
TEST_F(ReplaceAtClose, HeldFilesLeaveNoDescriptorOpen) {
    auto open_descriptors = [] {
        return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
    };
    const std::string a = path("job.prf"), b = path("job.sum");
    const int before = open_descriptors();
    for (bool commit : {true, false}) {
        spit(a, old_text);
        spit(b, old_text);
        rt::hold_replacements();
        for (int cycle = 1; cycle <= 200; ++cycle) {
            ASSERT_TRUE(rt::open_write(20, a, rt::Replace::at_close).ok());
            rt::write_record(20, "cycle " + std::to_string(cycle));
            ASSERT_TRUE(rt::close(20).ok());
        }
        ASSERT_TRUE(rt::open_write(21, b, rt::Replace::at_close).ok());
        rt::write_record(21, "sums");
        ASSERT_TRUE(rt::close(21).ok());
        ASSERT_TRUE(rt::open_append(21, b).ok());
        rt::write_record(21, "more sums");
        ASSERT_TRUE(rt::close(21).ok());
        if (commit) {
            ASSERT_TRUE(rt::commit_replacements().ok());
        } else {
            rt::discard_replacements();
        }
        EXPECT_EQ(open_descriptors(), before) << commit;
        EXPECT_EQ(slurp(a), commit ? std::string("cycle 200\n") : old_text);
        EXPECT_EQ(slurp(b), commit ? std::string("sums\nmore sums\n") : old_text);
        EXPECT_EQ(entries(), 2);
    }
}

// One write that fails keeps every file as it was: those still open at the stop, and
// those closed before it while the replacements are held.
TEST_F(ReplaceAtClose, AFailedWriteReplacesNoFileAtTheStop) {
    for (bool held : {false, true}) {
        const std::string a = path("run.pcr"), b = path("run.out");
        spit(a, old_text);
        spit(b, old_text);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (held) rt::hold_replacements();
            rt::open_write(20, a, rt::Replace::at_close);
            rt::write_record(20, "the refined control file");
            if (held) rt::close(20);
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            rt::open_write(21, b, rt::Replace::at_close);
            for (int i = 0; i < 2000; ++i) rt::write_record(21, "a line of a listing that grows past the limit");
            if (held) {
                const bool committed = rt::commit_replacements().ok();
                rt::stop_program(committed ? 0 : 3);
            }
            rt::stop_program(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), held ? 3 : 1);
        EXPECT_EQ(slurp(a), old_text) << held;
        EXPECT_EQ(slurp(b), old_text) << held;
        EXPECT_EQ(entries(), 2) << held;
    }
}

// While a run holds its replacements, an output that cannot be opened (a folder in its
// place) fails the run at its stop: the file it did write keeps its old text. Without the
// holding the open's failure is the caller's alone.
TEST_F(ReplaceAtClose, AnOutputThatCannotBeOpenedFailsAHeldRun) {
    for (bool held : {false, true}) {
        const std::string a = path("run.out"), b = path("run.prf");
        spit(a, old_text);
        fs::create_directories(b);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (held) rt::hold_replacements();
            rt::open_write(20, a, rt::Replace::at_close);
            rt::write_record(20, "the listing");
            rt::close(20);
            if (rt::open_write(21, b, rt::Replace::at_close).ok()) ::_exit(4);
            if (rt::first_write_error().find("run.prf") == std::string::npos) ::_exit(5);
            rt::stop_program(0);  // the noted failure makes the finished run a failed one
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (held) {
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(slurp(a), old_text);
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 5);  // nothing noted: the listing was renamed at its close
            EXPECT_EQ(slurp(a), "the listing\n");
        }
        EXPECT_EQ(entries(), 2) << held;
        fs::remove(a);
    }
}

// Interrupts at any moment of a program that replaces a file again and again: the file
// is the old text or a new one, and no temporary file stays behind.
TEST_F(ReplaceAtClose, AnInterruptAtAnyMomentLeavesNoTemporaryFile) {
    const std::string p = path("loop.pcr");
    const std::string text = "a record of the new control file\n";
    for (int attempt = 0; attempt < 100; ++attempt) {
        spit(p, text);
        // The child says when its first replacement is done; the interrupt then falls at a
        // moment of the loop that varies with the attempt.
        int looping[2];
        ASSERT_EQ(::pipe(looping), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(looping[0]);
            for (bool first = true;; first = false) {
                rt::open_write(20, p, rt::Replace::at_close);
                rt::write_record(20, "a record of the new control file");
                rt::close(20);
                if (first && ::write(looping[1], "l", 1) != 1) _exit(3);
            }
        }
        ::close(looping[1]);
        char byte = 0;
        ASSERT_EQ(::read(looping[0], &byte, 1), 1);
        ::close(looping[0]);
        std::this_thread::sleep_for(std::chrono::microseconds((37 * attempt) % 1000));
        ::kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(slurp(p), text);
        ASSERT_EQ(entries(), 1) << "attempt " << attempt;
    }
}

// A held file read back, written on at its end or written anew in place within the run:
// the run sees what it wrote, and the commit puts exactly that in place.
TEST_F(ReplaceAtClose, AHeldFileReadAppendedOrRewrittenWithinTheRunIsTheRunsVersion) {
    const std::string p = path("job.cif");
    auto read_all = [](int unit) {
        std::string all, line;
        while (rt::read_record(unit, line).ok()) all += line + "\n";
        rt::close(unit);
        return all;
    };
    spit(p, old_text);
    rt::hold_replacements();
    ASSERT_TRUE(rt::open_write(20, p, rt::Replace::at_close).ok());
    rt::write_record(20, "phase 1");
    // Read from another unit while the writer is open: what was written so far.
    ASSERT_TRUE(rt::open_read(21, p).ok());
    EXPECT_EQ(read_all(21), "phase 1\n");
    ASSERT_TRUE(rt::close(20).ok());
    ASSERT_TRUE(rt::open_read(21, p).ok());
    EXPECT_EQ(rt::unit_file_name(21), p);
    EXPECT_EQ(read_all(21), "phase 1\n");
    ASSERT_TRUE(rt::open_append(20, p).ok());
    rt::write_record(20, "pattern 1");
    ASSERT_TRUE(rt::close(20).ok());
    EXPECT_EQ(slurp(p), old_text);
    EXPECT_EQ(entries(), 2);
    ASSERT_TRUE(rt::open_read(21, p).ok());
    EXPECT_EQ(read_all(21), "phase 1\npattern 1\n");
    ASSERT_TRUE(rt::commit_replacements().ok());
    EXPECT_EQ(slurp(p), "phase 1\npattern 1\n");
    EXPECT_EQ(entries(), 1);

    // A held file that the run then writes in place: the file written last stands.
    spit(p, old_text);
    rt::hold_replacements();
    ASSERT_TRUE(rt::open_write(20, p, rt::Replace::at_close).ok());
    rt::write_record(20, "held");
    ASSERT_TRUE(rt::close(20).ok());
    ASSERT_TRUE(rt::open_write(20, p).ok());
    rt::write_record(20, "in place");
    ASSERT_TRUE(rt::close(20).ok());
    EXPECT_EQ(entries(), 1);
    ASSERT_TRUE(rt::commit_replacements().ok());
    EXPECT_EQ(slurp(p), "in place\n");
}

// The closed files are put in place at once for another program to read; the units still
// open and the files written after go on waiting.
TEST_F(ReplaceAtClose, ClosedReplacementsCommittedWhileTheRunGoesOn) {
    const std::string a = path("a.prf"), b = path("b.log"), c = path("c.cif");
    for (const std::string& f : {a, b, c}) spit(f, old_text);
    rt::hold_replacements();
    ASSERT_TRUE(rt::open_write(20, a, rt::Replace::at_close).ok());
    ASSERT_TRUE(rt::open_write(21, b, rt::Replace::at_close).ok());
    rt::write_record(20, "pattern");
    rt::write_record(21, "log line");
    ASSERT_TRUE(rt::close(20).ok());
    ASSERT_TRUE(rt::commit_closed_replacements().ok());
    EXPECT_TRUE(rt::replacements_held());
    EXPECT_EQ(slurp(a), "pattern\n");
    EXPECT_EQ(slurp(b), old_text);
    EXPECT_TRUE(rt::is_open(21));
    ASSERT_TRUE(rt::open_write(22, c, rt::Replace::at_close).ok());
    rt::write_record(22, "cif");
    ASSERT_TRUE(rt::close(22).ok());
    EXPECT_EQ(slurp(c), old_text);
    rt::discard_all();
    EXPECT_EQ(slurp(a), "pattern\n");
    EXPECT_EQ(slurp(b), old_text);
    EXPECT_EQ(slurp(c), old_text);
    EXPECT_EQ(entries(), 3);
}

TEST_F(ReplaceAtClose, AFolderOpenedForReadingIsCalledAFolder) {
    fs::create_directory(path("job.pcr"));
    for (const rt::IoResult& r : {rt::open_read(1, path("job.pcr")), rt::open_unformatted_read(1, path("job.pcr"))}) {
        EXPECT_TRUE(r.error());
        EXPECT_NE(r.message.find("it is a directory"), std::string::npos) << r.message;
    }
    EXPECT_EQ(rt::open_read(1, path("none.pcr")).message.substr(0, 6), "Cannot");
    EXPECT_NE(rt::open_read(1, path("none.pcr")).message.find("file not found"), std::string::npos);
}

// Three outputs held for the commit, closed, their old files then made such that the last
// but one cannot be replaced: the commit fails naming it and replaces none of them.
TEST_F(ReplaceAtClose, ATargetThatCannotBeReplacedAtTheCommitKeepsEveryOldFile) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> spoil;  // false: not possible here
        std::function<void(const std::string&)> mend;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a folder with a file in it took the file's name",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
             std::ofstream(p + "/inside") << "x";
             return true;
         },
         [](const std::string& p) { fs::remove_all(p); }, "Is a directory"},
        {"the file was made immutable", [](const std::string& p) { return odx_test::set_immutable(p, true); },
         [](const std::string& p) { odx_test::set_immutable(p, false); }, "Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> files = {path("job.out"), path("job.sum"), path("job.pcr")};
        for (const std::string& f : files) spit(f, old_text);
        rt::hold_replacements();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(rt::open_write(20 + i, files[i], rt::Replace::at_close).ok());
            rt::write_record(20 + i, "new text " + std::to_string(i));
            ASSERT_TRUE(rt::close(20 + i).ok());
        }
        if (!c.spoil(files[1])) {
            rt::discard_replacements();
            std::cout << "[  SKIPPED ] " << c.what << ": not possible here\n";
            continue;
        }
        const rt::IoResult r = rt::commit_replacements({files[2]});
        EXPECT_TRUE(r.error());
        EXPECT_EQ(r.message, "Cannot replace '" + files[1] + "': " + c.reason);
        EXPECT_EQ(rt::first_write_error(), r.message);
        EXPECT_EQ(slurp(files[0]), old_text);
        EXPECT_EQ(slurp(files[2]), old_text);
        EXPECT_EQ(entries(), 3);  // no temporary file left
        EXPECT_FALSE(rt::replacements_held());
        c.mend(files[1]);
        rt::forget_write_errors();
    }
}

// A rename that the file system refuses half-way through the commit: the files renamed
// before it get their old texts back, and no temporary or second name stays behind.
TEST_F(ReplaceAtClose, ARenameRefusedDuringTheCommitPutsBackTheFilesRenamedBeforeIt) {
    static std::string refused;
    const std::vector<std::string> files = {path("job.out"), path("job.prf"), path("job.sum"), path("job.pcr")};
    for (std::size_t fail_at = 0; fail_at < files.size(); ++fail_at) {
        SCOPED_TRACE(files[fail_at]);
        for (const std::string& f : files) spit(f, old_text + f);
        rt::hold_replacements();
        for (std::size_t i = 0; i < files.size(); ++i) {
            ASSERT_TRUE(rt::open_write(30, files[i], rt::Replace::at_close).ok());
            rt::write_record(30, "new");
            ASSERT_TRUE(rt::close(30).ok());
        }
        refused = files[fail_at];
        const rt::Replace_Fault before =
            rt::set_replace_fault([](const std::string& p) { return p == refused ? EXDEV : 0; });
        const rt::IoResult r = rt::commit_replacements({files[3]});
        rt::set_replace_fault(before);
        EXPECT_EQ(r.message, "Cannot replace '" + files[fail_at] + "': " + std::strerror(EXDEV));
        for (const std::string& f : files) EXPECT_EQ(slurp(f), old_text + f);
        EXPECT_EQ(entries(), 4);
        rt::forget_write_errors();
    }
    // Without the fault the same commit replaces all of them.
    rt::hold_replacements();
    for (const std::string& f : files) {
        ASSERT_TRUE(rt::open_write(30, f, rt::Replace::at_close).ok());
        rt::write_record(30, "new");
        ASSERT_TRUE(rt::close(30).ok());
    }
    ASSERT_TRUE(rt::commit_replacements().ok());
    for (const std::string& f : files) EXPECT_EQ(slurp(f), "new\n");
    EXPECT_EQ(entries(), 4);
}

// A commit of the closed files that is refused within a run: the run goes on holding what it
// writes after, and fails at its end without replacing any file.
TEST_F(ReplaceAtClose, ARefusedCommitWithinARunKeepsItsLaterFilesHeld) {
    const std::string a = path("job.prf"), b = path("job.sum");
    spit(a, old_text);
    spit(b, old_text);
    rt::hold_replacements();
    ASSERT_TRUE(rt::open_write(20, a, rt::Replace::at_close).ok());
    rt::write_record(20, "pattern");
    ASSERT_TRUE(rt::close(20).ok());
    const rt::Replace_Fault before = rt::set_replace_fault([](const std::string&) { return EXDEV; });
    EXPECT_TRUE(rt::commit_closed_replacements().error());
    rt::set_replace_fault(before);
    EXPECT_TRUE(rt::replacements_held());
    ASSERT_TRUE(rt::open_write(21, b, rt::Replace::at_close).ok());
    rt::write_record(21, "sums");
    ASSERT_TRUE(rt::close(21).ok());
    EXPECT_EQ(slurp(b), old_text);
    EXPECT_TRUE(rt::commit_replacements().error());
    EXPECT_EQ(slurp(a), old_text);
    EXPECT_EQ(slurp(b), old_text);
    EXPECT_EQ(entries(), 2);
    rt::forget_write_errors();
}

// The temporary files that a killed run left beside an output are removed when the next
// run writes that output; those of a run still under way, and files that only look
// alike, stay.
TEST_F(ReplaceAtClose, TheLeftoverTemporaryFilesOfAKilledRunAreRemovedByTheNext) {
    const std::string p = path("job.sum");
    spit(p, old_text);
    // A run under way in the same folder, waiting on a pipe, and one killed while it wrote
    // the same output.
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        rt::open_write(20, p, rt::Replace::at_close);
        rt::write_record(20, "the other run");
        rt::flush(20);
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // The running one goes on to its end whatever this test finds.
    struct Release {
        int* go;
        int* ready;
        pid_t pid;
        ~Release() {
            char g = 'g';
            (void)!::write(go[1], &g, 1);
            int st = 0;
            ::waitpid(pid, &st, 0);
            for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
        }
    } release{go, ready, running};
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        rt::hold_replacements();
        rt::open_write(20, p, rt::Replace::at_close);
        rt::write_record(20, "half");
        rt::close(20);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(entries(), 3);  // the old file and the two runs' temporaries
    // Names that look like a temporary file of job.sum but are not, and another output's.
    const std::vector<std::string> alike = {".job.sum.a1B2c", ".job.sum.a1B2c34", ".job.summ.a1B2c3", ".job.sum.a1-2c3",
                                            ".job.prf.a1B2c3", "job.sum.a1B2c3"};
    for (const std::string& n : alike) spit(path(n), "kept");
    auto temps_of_job_sum = [this] {
        std::vector<std::string> t;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (n.size() == 15 && n.rfind(".job.sum.", 0) == 0 && n.find('-') == std::string::npos) t.push_back(n);
        }
        std::sort(t.begin(), t.end());
        return t;
    };
    ASSERT_EQ(temps_of_job_sum().size(), 2u);  // the killed run's and the running one's
    ASSERT_TRUE(rt::open_write(20, p, rt::Replace::at_close).ok());
    rt::write_record(20, "this run");
    const std::vector<std::string> during = temps_of_job_sum();
    ASSERT_TRUE(rt::close(20).ok());
    EXPECT_EQ(slurp(p), "this run\n");
    EXPECT_EQ(during.size(), 2u);  // this run's and the running one's: the killed run's went
    EXPECT_EQ(temps_of_job_sum().size(), 1u);
    for (const std::string& n : alike) EXPECT_EQ(slurp(path(n)), "kept") << n;
}

}  // namespace
