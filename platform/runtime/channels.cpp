#include "runtime/channels.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif

#include <algorithm>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/unformatted.h"
#include "runtime/unit_table.h"

namespace rt::detail {

namespace {

void connect_standard(Unit& u, bool keyboard) {
    u = Unit{};
    u.open = true;
    u.preconnected = true;
    u.mode = keyboard ? Mode::read : Mode::write;
    u.file = keyboard ? stdin : stdout;
}

std::array<Unit, max_unit + 1>& table() {
    static std::array<Unit, max_unit + 1> units = [] {
        std::array<Unit, max_unit + 1> u{};
        connect_standard(u[keyboard_unit], true);
        connect_standard(u[screen_unit], false);
        return u;
    }();
    return units;
}

bool valid_unit(int unit) { return unit >= min_unit && unit <= max_unit; }

std::string unit_range_message(int unit) {
    return "Unit " + std::to_string(unit) + " is out of range (" + std::to_string(min_unit) + " to " +
           std::to_string(max_unit) + ")";
}

const char* mode_name(Mode m) {
    switch (m) {
        case Mode::read: return "formatted reading";
        case Mode::write: return "formatted writing";
        case Mode::readwrite: return "formatted reading and writing";
        case Mode::unformatted_read: return "unformatted reading";
        case Mode::unformatted_write: return "unformatted writing";
        case Mode::unformatted_readwrite: return "unformatted reading and writing";
        default: return "nothing";
    }
}

std::string& first_error() {
    static std::string e;
    return e;
}

void note_write_error(const std::string& message) {
    if (first_error().empty()) first_error() = message;
}

// Temporary files not yet renamed or removed (those of the open units and those held for
// a commit), for the signal handler: an interrupt removes them (the old files stay as
// they were).
constexpr std::size_t temp_slot_count = 4096;
std::array<std::atomic<char*>, temp_slot_count> temp_slots{};

void remove_temps_on_signal(int sig) {
    for (auto& p : temp_slots) {
        char* t = p.load();
        if (t) ::unlink(t);
    }
    // The signal again with its default action, which ends the program here: it is let
    // through at once, and where its delivery is deferred (a sanitizer's run time) the
    // handler waits for it, so that the program writes no further temporary file.
    std::signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    std::raise(sig);
    for (;;) ::pause();
}

// The slot that holds a copy of the name (-1 when every slot is taken).
int claim_temp_slot(const char* temp) {
    char* fresh = strdup(temp);
    if (!fresh) return -1;
    for (std::size_t i = 0; i < temp_slot_count; ++i) {
        char* expected = nullptr;
        if (temp_slots[i].compare_exchange_strong(expected, fresh)) return static_cast<int>(i);
    }
    std::free(fresh);
    return -1;
}

void free_temp_slot(int slot) {
    if (slot >= 0) std::free(temp_slots[static_cast<std::size_t>(slot)].exchange(nullptr));
}

constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

// The signals that remove the temporary files wait while a temporary file is made and
// recorded, and while a commit renames its files.
class Ending_Signals_Held {
public:
    Ending_Signals_Held() {
        sigset_t s;
        sigemptyset(&s);
        for (int sig : ending_signals) sigaddset(&s, sig);
        pthread_sigmask(SIG_BLOCK, &s, &old_);
    }
    ~Ending_Signals_Held() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    Ending_Signals_Held(const Ending_Signals_Held&) = delete;
    Ending_Signals_Held& operator=(const Ending_Signals_Held&) = delete;

private:
    sigset_t old_;
};

void finish_at_exit();

void watch_signals_once() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int sig : ending_signals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(sig, remove_temps_on_signal);
    }
    // A file-size limit makes a write fail (and the run with it) instead of killing the
    // program between its temporary files.
    struct sigaction old {};
    if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
    // A program that ends without closing its units (a return from main) keeps what it wrote.
    std::atexit(finish_at_exit);
}

// The flush to disk of a file held for the commit, under way on a thread of its own from
// the file's close (every signal blocked there), so that it overlaps the rest of the run
// and the flushes of the other held files; the commit waits for it.
struct Disk_Flush {
    int fd = -1;     // a descriptor of the written file
    int error = 0;   // errno of a failed flush
    std::thread thread;
    void wait() {
        if (thread.joinable()) thread.join();
    }
    ~Disk_Flush() {
        wait();
        if (fd >= 0) ::close(fd);
    }
};

// A flush of the file on fd started (fd then belongs to it), or null when no thread could
// be started: the file is then flushed here and error takes errno of a failure.
std::shared_ptr<Disk_Flush> start_disk_flush(int fd, int& error) {
    auto f = std::make_shared<Disk_Flush>();
    f->fd = fd;
    sigset_t all, before;
    sigfillset(&all);
    const bool masked = pthread_sigmask(SIG_BLOCK, &all, &before) == 0;
    try {
        Disk_Flush* const p = f.get();
        f->thread = std::thread([p] {
            if (::fsync(p->fd) != 0) p->error = errno;
        });
    } catch (const std::system_error&) {
        f->fd = -1;
    }
    if (masked) pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (f->fd < 0) {
        error = ::fsync(fd) != 0 ? errno : 0;
        ::close(fd);
        return nullptr;
    }
    return f;
}

// A file closed while replacements are held: renamed over its file at the commit.
struct Held_Replacement {
    std::string temp;   // the written file
    std::string path;   // the file it replaces (the target of a symbolic link)
    std::string given;  // the name it was opened by
    int slot = -1;
    std::shared_ptr<Disk_Flush> flush;  // its flush to disk, when under way
    int flush_error = 0;                // errno of a flush made at the close that failed
    int lock_fd = -1;                   // holds the file's lock: no other run takes it for a leftover
};

bool holding = false;
Replace_Fault replace_fault = nullptr;  // tests: a refused rename at the commit

std::vector<Held_Replacement>& held() {
    static std::vector<Held_Replacement> h;
    return h;
}

void close_held_fd(Held_Replacement& h) { h.flush.reset(); }

void unlock_held(Held_Replacement& h) {
    if (h.lock_fd >= 0) ::close(h.lock_fd);
    h.lock_fd = -1;
}

void drop_held(Held_Replacement& h) {
    close_held_fd(h);
    ::unlink(h.temp.c_str());
    unlock_held(h);
    free_temp_slot(h.slot);
}

// A temporary file is locked by the program that writes it for as long as it lives, so
// that the next run can tell the leftovers of a killed one (locked by nobody) from the
// files of a run under way in the same folder.
void lock_temp(int fd) { (void)::flock(fd, LOCK_EX | LOCK_NB); }

// The folder part of path ("" for the working folder) and its last name.
std::string folder_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string last_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporary files of target (".name.XXXXXX" beside it) that a killed run left:
// those no living program holds. Once per output and program.
void remove_leftover_temps(const std::string& target) {
    static std::vector<std::string> cleaned;
    if (std::find(cleaned.begin(), cleaned.end(), target) != cleaned.end()) return;
    cleaned.push_back(target);
    const std::string dir = folder_part(target);
    const std::string prefix = "." + last_name(target) + ".";
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (const dirent* de = ::readdir(d)) {
        const std::string_view n = de->d_name;
        if (n.size() != prefix.size() + 6 || n.substr(0, prefix.size()) != prefix) continue;
        const std::string_view suffix = n.substr(prefix.size());
        if (!std::all_of(suffix.begin(), suffix.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            }))
            continue;
        const std::string p = dir + std::string(n);
        const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, now;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(p.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            ::unlink(p.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// The folder of a file flushed to disk, so that the renames in it last.
void sync_folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int unit_number(const Unit& u) { return static_cast<int>(&u - table().data()); }

// Closes the unit's file; a file that replaces another is flushed to disk and renamed
// over it when commit is set and nothing failed (held for the commit while replacements
// are held), and removed otherwise.
IoResult release(Unit& u, bool commit = true) {
    IoResult r;
    if (u.preconnected) {
        std::fflush(u.file);
        return r;  // the standard streams stay connected
    }
    const int unit = unit_number(u);
    int kept = -1;
    int lock = -1;
    if (u.file) {
        const bool writing = u.mode == Mode::write || u.mode == Mode::readwrite || u.mode == Mode::unformatted_write;
        int e = 0;
        if (writing && std::fflush(u.file) != 0) e = errno;
        if (writing && !e && std::ferror(u.file)) e = EIO;
        // The new text is on the disk before it takes the old file's name. A file held for
        // the commit keeps a descriptor and starts its write-back and its flush now; the
        // commit waits for the flushes, before the first rename.
        if (writing && !e && !u.temp_path.empty() && commit && !u.write_failed) {
            if (holding) {
                kept = ::dup(fileno(u.file));
                lock = ::dup(fileno(u.file));
            }
            if (kept >= 0) {
#if defined(__linux__)
                ::sync_file_range(kept, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            } else if (::fsync(fileno(u.file)) != 0) {
                e = errno;
            }
        }
        if (std::fclose(u.file) != 0 && writing && !e) e = errno;
        if (e && kept >= 0) {
            ::close(kept);
            kept = -1;
        }
        if (e && !u.write_failed) {
            u.write_failed = true;
            note_write_error("Write error on '" + u.path + "': " + std::strerror(e));
        }
        if (u.write_failed)
            r = fail(err_os, "Write error on unit " + std::to_string(unit) + " ('" + u.path + "'): the file is not written");
    }
    if (!u.temp_path.empty()) {
        if (commit && !u.write_failed && holding) {
            // A later version of a held file (a file written at every cycle) replaces the earlier.
            auto& h = held();
            for (auto it = h.begin(); it != h.end();) {
                if (it->path == u.path) {
                    drop_held(*it);
                    it = h.erase(it);
                } else {
                    ++it;
                }
            }
            Held_Replacement held_file{u.temp_path, u.path, u.given_path, u.temp_slot, nullptr, 0, lock};
            lock = -1;
            if (kept >= 0) held_file.flush = start_disk_flush(kept, held_file.flush_error);
            h.push_back(std::move(held_file));
            u.temp_slot = -1;
            kept = -1;
        } else if (commit && !u.write_failed) {
            if (std::rename(u.temp_path.c_str(), u.path.c_str()) != 0) {
                const int e = errno;
                const std::string m = "Cannot replace '" + u.path + "': " + std::strerror(e);
                note_write_error(m);
                r = fail(err_os, m);
                ::unlink(u.temp_path.c_str());
            } else {
                sync_folder_of(u.path);
            }
        } else {
            ::unlink(u.temp_path.c_str());
        }
        free_temp_slot(u.temp_slot);
    }
    if (kept >= 0) ::close(kept);
    if (lock >= 0) ::close(lock);
    std::free(u.line);
    u = Unit{};
    // Units 5 and 6 go back to the keyboard and the screen once their file is closed.
    if (&u == &table()[keyboard_unit]) connect_standard(u, true);
    if (&u == &table()[screen_unit]) connect_standard(u, false);
    return r;
}

// The held file that replaces path (by the name it was opened by or its target).
std::vector<Held_Replacement>::iterator held_version(const std::string& path) {
    auto& h = held();
    return std::find_if(h.begin(), h.end(),
                        [&path](const Held_Replacement& e) { return e.given == path || e.path == path; });
}

// The open unit whose temporary file replaces path; null when none.
const Unit* unit_replacing(const std::string& path) {
    for (int i = min_unit; i <= max_unit; ++i) {
        const Unit& w = table()[i];
        if (w.open && w.file && !w.temp_path.empty() && (w.given_path == path || w.path == path)) return &w;
    }
    return nullptr;
}

IoResult rename_held(const std::vector<std::string>& last);

// At exit: the units closed, and the replacements held for a commit made.
void finish_at_exit() {
    rt::close_all();
    if (holding) rt::commit_replacements();
}

mode_t process_umask() {
    static const mode_t m = [] {
        const mode_t old = ::umask(0);
        ::umask(old);
        return old;
    }();
    return m;
}

// True when path (or the target of its symbolic link) is a regular file.
bool names_regular_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file that path names: the target of a symbolic link, or path itself.
std::string resolved_target(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (::realpath(path.c_str(), buf)) return buf;
    }
    return path;
}

// A temporary file beside the file that path names (the target of a symbolic link), with
// the old file's permissions; null when the folder takes no new file.
std::FILE* open_temp_beside(const std::string& path, std::string& target, std::string& temp, int& slot) {
    target = resolved_target(path);
    struct stat st;
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    watch_signals_once();
    int fd = -1;
    {
        // Made and recorded with the interrupts waiting: none can leave it behind.
        const Ending_Signals_Held wait;
        fd = ::mkstemp(name.data());
        if (fd >= 0) {
            lock_temp(fd);
            slot = claim_temp_slot(name.c_str());
        }
    }
    if (fd < 0) return nullptr;
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~process_umask());
    if (::fchmod(fd, mode) != 0) { /* keep mkstemp's 0600 */ }
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f) {
        ::close(fd);
        ::unlink(name.c_str());
        free_temp_slot(slot);
        slot = -1;
        return nullptr;
    }
    temp = name;
    return f;
}

// Reconnecting a unit closes its present file; the standard streams are left alone.
void disconnect(Unit& u) {
    if (!u.open) return;
    if (u.preconnected) {
        std::fflush(u.file);
        u = Unit{};
    } else {
        release(u);
    }
}

// A read-write unit opened "old" (existing) reads as a reading unit does and takes the
// system's write permission; opened "replace" it is created as a writing unit is.
IoResult open_file(int unit, const std::string& path, Mode mode, Access access, bool append,
                   Replace how = Replace::in_place, bool old_file = false) {
    if (!valid_unit(unit)) return fail(err_unit, unit_range_message(unit));
    if (path.empty()) return fail(err_os, "Cannot open unit " + std::to_string(unit) + ": no file name given");
    Unit& u = table()[unit];
    disconnect(u);
    // A failed open leaves units 5 and 6 on the keyboard and the screen.
    auto unconnected = [&u, unit](IoResult r) {
        if (unit == keyboard_unit || unit == screen_unit) connect_standard(u, unit == keyboard_unit);
        return r;
    };
    const bool reading = mode == Mode::read || mode == Mode::unformatted_read || old_file;
    if (reading && directory_exists(path))
        return unconnected(fail(
            err_os, "Cannot open '" + path + "' on unit " + std::to_string(unit) + ": it is a directory"));
    const char* fmode = old_file ? "r+b" : reading ? "rb" : "w+b";
    std::FILE* f = nullptr;
    std::string target = path, temp;
    int slot = -1;
    if (!reading) watch_signals_once();
    // A file that this run wrote and that waits for its commit: reading it, or writing on
    // at its end, takes the run's version; a file written anew supersedes it.
    const auto pending = held_version(path);
    if (reading && pending != held().end()) {
        f = std::fopen(pending->temp.c_str(), fmode);
    } else if (reading) {
        if (const Unit* w = unit_replacing(path)) {
            std::fflush(w->file);
            f = std::fopen(w->temp_path.c_str(), fmode);
        }
    } else if (append && pending != held().end()) {
        f = std::fopen(pending->temp.c_str(), "r+b");
        if (f) {
            std::fseek(f, 0, SEEK_END);
            target = pending->path;
            temp = pending->temp;
            slot = pending->slot;
            close_held_fd(*pending);
            unlock_held(*pending);
            lock_temp(fileno(f));
            held().erase(pending);
        }
    } else if (pending != held().end()) {
        drop_held(*pending);
        held().erase(pending);
    }
    if (f) {
        // opened above
    } else if (append && file_exists(path)) {
        f = std::fopen(path.c_str(), "r+b");
        if (f) std::fseek(f, 0, SEEK_END);
    } else {
        // Only an existing file needs the temporary file; a new one is written where it goes.
        if (!reading && !append && how == Replace::at_close) {
            remove_leftover_temps(resolved_target(path));
            // Only a regular file is replaced: a device or a pipe (a link to /dev/null, say) is
            // written in place, or the rename would put a plain file where the device was.
            if (names_regular_file(path)) f = open_temp_beside(path, target, temp, slot);
        }
        // A folder that takes no new file: the file is written in place.
        if (!f) {
            target = path;
            f = std::fopen(path.c_str(), fmode);
        }
    }
    if (!f) {
        int e = errno;
        // While a run holds its replacements, an output it cannot open is a failed write of
        // the run: nothing is replaced at its end and it fails.
        if (!reading && holding) note_write_error("Cannot write '" + path + "': " + std::strerror(e));
        return unconnected(fail(
            err_os, "Cannot open '" + path + "' on unit " + std::to_string(unit) + ": " + std::strerror(e)));
    }
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    u.open = true;
    u.mode = mode;
    u.access = access;
    u.file = f;
    u.path = temp.empty() ? path : target;
    u.temp_path = temp;
    u.given_path = path;
    u.temp_slot = slot;
    u.offset = append ? static_cast<long long>(std::ftell(f)) : 0;
    return {};
}

// Start of the line that ends just before byte `end` (a readable file).
long long previous_line_start(std::FILE* f, long long end) {
    if (end <= 0) return 0;
    long long p = end - 1;  // the line end of the previous record
    char buf[4096];
    while (p > 0) {
        long long from = p - static_cast<long long>(sizeof buf);
        if (from < 0) from = 0;
        std::size_t n = static_cast<std::size_t>(p - from);
        std::fseek(f, static_cast<long>(from), SEEK_SET);
        if (std::fread(buf, 1, n, f) != n) return 0;
        for (std::size_t i = n; i-- > 0;)
            if (buf[i] == '\n') return from + static_cast<long long>(i) + 1;
        p = from;
    }
    return 0;
}

}  // namespace

IoResult write_failure(Unit& u, int unit, int error_number) {
    const std::string reason = std::strerror(error_number ? error_number : EIO);
    if (!u.write_failed) note_write_error("Write error on '" + u.path + "': " + reason);
    u.write_failed = true;
    return fail(err_os, "Write error on unit " + std::to_string(unit) + " ('" + u.path + "'): " + reason);
}

IoResult fail(int code, std::string message) {
    IoResult r;
    r.iostat = code;
    // A failure of the system names its file, whole; the others quote at most a part.
    if (code != err_os && message.size() > 150) message.resize(150);
    r.message = std::move(message);
    return r;
}

Unit* unit_for(int unit, Mode want, IoResult& r) {
    if (!valid_unit(unit)) {
        r = fail(err_unit, unit_range_message(unit));
        return nullptr;
    }
    Unit& u = table()[unit];
    if (!u.open) {
        r = fail(err_unit, "Unit " + std::to_string(unit) + " is not open");
        return nullptr;
    }
    if (u.mode == Mode::unformatted_readwrite && (want == Mode::unformatted_read || want == Mode::unformatted_write)) {
        // A stream that turns from writing to reading, or back, is repositioned first.
        if (u.last_use != Mode::none && u.last_use != want) std::fseek(u.file, 0, SEEK_CUR);
        u.last_use = want;
    } else if (u.mode == Mode::readwrite && (want == Mode::read || want == Mode::write)) {
        // The same for records; a record written after reading is the file's last (sequential
        // files end at their last write).
        if (u.last_use != Mode::none && u.last_use != want) std::fseek(u.file, static_cast<long>(u.offset), SEEK_SET);
        if (want == Mode::write && u.last_use != Mode::write && u.truncate_at < 0) u.truncate_at = u.offset;
        u.last_use = want;
    } else if (want != Mode::none && u.mode != want) {
        r = fail(err_unit, "Unit " + std::to_string(unit) + " is open for " + mode_name(u.mode) + ", not for " +
                               mode_name(want));
        return nullptr;
    }
    if (u.truncate_at >= 0 && (want == Mode::write || want == Mode::unformatted_write)) {
        std::fflush(u.file);
        if (ftruncate(fileno(u.file), static_cast<off_t>(u.truncate_at)) != 0) {
            r = fail(err_os, "Cannot cut the file on unit " + std::to_string(unit) + " after a backspace");
            return nullptr;
        }
        std::fseek(u.file, static_cast<long>(u.truncate_at), SEEK_SET);
        u.truncate_at = -1;
    }
    return &u;
}

}  // namespace rt::detail

namespace rt {

using namespace detail;

IoResult open_read(int unit, const std::string& path) {
    if (!file_exists(path) && !directory_exists(path))
        return fail(err_os, "Cannot open '" + path + "' on unit " + std::to_string(unit) + ": file not found");
    return open_file(unit, path, Mode::read, Access::sequential, false);
}
IoResult open_write(int unit, const std::string& path, Replace how) {
    return open_file(unit, path, Mode::write, Access::sequential, false, how);
}
IoResult open_old_read_write(int unit, const std::string& path) {
    if (!file_exists(path) && !directory_exists(path))
        return fail(err_os, "Cannot open '" + path + "' on unit " + std::to_string(unit) + ": file not found");
    return open_file(unit, path, Mode::readwrite, Access::sequential, false, Replace::in_place, true);
}
IoResult open_read_write(int unit, const std::string& path, Replace how) {
    return open_file(unit, path, Mode::readwrite, Access::sequential, false, how);
}
IoResult open_append(int unit, const std::string& path) {
    return open_file(unit, path, Mode::write, Access::sequential, true);
}
IoResult open_unformatted_read(int unit, const std::string& path, Access access) {
    if (!file_exists(path) && !directory_exists(path))
        return fail(err_os, "Cannot open '" + path + "' on unit " + std::to_string(unit) + ": file not found");
    return open_file(unit, path, Mode::unformatted_read, access, false);
}
IoResult open_unformatted_write(int unit, const std::string& path, Access access, Replace how) {
    return open_file(unit, path, Mode::unformatted_write, access, false, how);
}

IoResult open_scratch(int unit) {
    if (!valid_unit(unit)) return fail(err_unit, unit_range_message(unit));
    Unit& u = table()[unit];
    disconnect(u);
    // A file without a name: the system removes it at its close, or when the program ends.
    std::FILE* f = std::tmpfile();
    if (!f) {
        const int e = errno;
        if (unit == keyboard_unit || unit == screen_unit) connect_standard(u, unit == keyboard_unit);
        return fail(err_os, "Cannot open a scratch file on unit " + std::to_string(unit) + ": " + std::strerror(e));
    }
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    u.open = true;
    u.mode = Mode::unformatted_readwrite;
    u.access = Access::sequential;
    u.file = f;
    return {};
}

IoResult close(int unit) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::none, r);
    if (!u) return r;
    return release(*u);
}

IoResult close_delete(int unit) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::none, r);
    if (!u) return r;
    if (u->preconnected) return close(unit);
    std::string path = u->path;
    const bool replacing = !u->temp_path.empty();
    release(*u, false);
    // The file being replaced goes as well, as if it had been written in place.
    if (std::remove(path.c_str()) != 0 && !(replacing && errno == ENOENT))
        return fail(err_os, "Cannot delete '" + path + "': " + std::strerror(errno));
    return {};
}

void close_all() {
    for (int i = min_unit; i <= max_unit; ++i)
        if (table()[i].open) release(table()[i]);
}

void discard_all() {
    for (int i = min_unit; i <= max_unit; ++i)
        if (table()[i].open) release(table()[i], false);
    discard_replacements();
}

void hold_replacements() { holding = true; }

bool replacements_held() { return holding; }

IoResult commit_replacements(const std::vector<std::string>& last) {
    holding = true;
    for (int i = min_unit; i <= max_unit; ++i)
        if (table()[i].open && !table()[i].temp_path.empty()) release(table()[i]);
    if (!first_error().empty()) {
        discard_replacements();
        return fail(err_os, first_error());
    }
    holding = false;
    return rename_held(last);
}

Replace_Fault set_replace_fault(Replace_Fault f) {
    const Replace_Fault old = replace_fault;
    replace_fault = f;
    return old;
}

IoResult commit_closed_replacements() {
    if (!first_error().empty()) return fail(err_os, first_error());
    return rename_held({});
}

namespace detail {
namespace {

// The held files' flushes to disk waited for and their descriptors closed, a write error
// noted for each that failed (in their order).
void flush_held_to_disk(std::vector<Held_Replacement>& h) {
    for (Held_Replacement& e : h) {
        if (e.flush) {
            e.flush->wait();
            if (e.flush_error == 0) e.flush_error = e.flush->error;
        }
        if (e.flush_error != 0) note_write_error("Write error on '" + e.path + "': " + std::strerror(e.flush_error));
        close_held_fd(e);
    }
}

// Whether the file or folder at p is immutable or append-only: no rename replaces it.
bool unchangeable(const std::string& p, bool folder) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    int flags = 0;
    const bool fixed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    ::close(fd);
    return fixed;
#else
    (void)p;
    (void)folder;
    return false;
#endif
}

// Why a rename in its folder cannot replace the file at path (an errno); 0 when it can.
int replace_refusal(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    std::string dir = folder_part(path);
    if (dir.empty()) dir = ".";
    struct stat ds;
    if (::stat(dir.c_str(), &ds) != 0) return errno;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return errno;
    // In a sticky folder (a shared one) only the owners of the file or of the folder may.
    const uid_t me = ::geteuid();
    if ((ds.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && ds.st_uid != me) return EPERM;
    if (unchangeable(path, false) || unchangeable(dir, true)) return EPERM;
    return 0;
}

// How a held file took its old file's place, so that the old one can be put back.
enum class Put { exchanged, linked, moved, created };

struct Placed {
    Held_Replacement* file;
    Put how;
    std::string backup;  // the old file's second name (linked)
};

// Puts the held file in place of its old one, the old one kept (under the temporary name
// after an exchange, or under a second name); errno of a failure, the old file in place.
int put_in_place(Held_Replacement& e, Placed& done) {
    done = Placed{&e, Put::exchanged, {}};
    if (replace_fault) {
        if (const int fault = replace_fault(e.path)) return fault;
    }
    if (::renameat2(AT_FDCWD, e.temp.c_str(), AT_FDCWD, e.path.c_str(), RENAME_EXCHANGE) == 0) {
        // An exchange also swaps a folder that took the file's name: that is put back.
        struct stat st;
        if (::lstat(e.temp.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ::renameat2(AT_FDCWD, e.temp.c_str(), AT_FDCWD, e.path.c_str(), RENAME_EXCHANGE);
            return EISDIR;
        }
        return 0;
    }
    if (errno == ENOENT) {
        // The old file went away during the run: the new one takes its name.
        done.how = Put::created;
        return std::rename(e.temp.c_str(), e.path.c_str()) == 0 ? 0 : errno;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // A file system without exchanges: a second name keeps the old file.
    done.how = Put::moved;
    std::string backup = e.temp.substr(0, e.temp.size() - 6) + "XXXXXX";
    const int fd = ::mkstemp(backup.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(backup.c_str());
        if (::link(e.path.c_str(), backup.c_str()) == 0) {
            done.how = Put::linked;
            done.backup = backup;
        }
    }
    if (std::rename(e.temp.c_str(), e.path.c_str()) != 0) {
        const int err = errno;
        if (!done.backup.empty()) ::unlink(done.backup.c_str());
        return err;
    }
    return 0;
}

// The old file back in its place; the run's version removed.
void put_back(const Placed& p) {
    const Held_Replacement& e = *p.file;
    switch (p.how) {
        case Put::exchanged:
            if (::renameat2(AT_FDCWD, e.temp.c_str(), AT_FDCWD, e.path.c_str(), RENAME_EXCHANGE) == 0)
                ::unlink(e.temp.c_str());
            break;
        case Put::linked: std::rename(p.backup.c_str(), e.path.c_str()); break;
        case Put::created: ::unlink(e.path.c_str()); break;
        case Put::moved: break;  // no second name: nothing to put back
    }
}

// The old file that a placed file replaced, removed.
void remove_old(const Placed& p) {
    if (p.how == Put::exchanged) ::unlink(p.file->temp.c_str());
    if (p.how == Put::linked) ::unlink(p.backup.c_str());
}

// Renames the held files over their old ones (those named in last after the others), all
// or none: every target is checked before the first rename, and a rename that fails puts
// back the old files of those renamed before it.
IoResult rename_held(const std::vector<std::string>& last) {
    auto& h = held();
    std::stable_partition(h.begin(), h.end(), [&last](const Held_Replacement& r) {
        return std::find(last.begin(), last.end(), r.given) == last.end() &&
               std::find(last.begin(), last.end(), r.path) == last.end();
    });
    // A failure removes every held file and leaves the holding as it was (the files that
    // a run goes on to write then wait for its end, which fails).
    auto drop_all = [&h] {
        for (Held_Replacement& e : h) drop_held(e);
        h.clear();
    };
    // Every new text on the disk before the first old file is replaced.
    flush_held_to_disk(h);
    if (!first_error().empty()) {
        drop_all();
        return fail(err_os, first_error());
    }
    auto refused = [&drop_all](const Held_Replacement& e, int err) {
        const std::string m = "Cannot replace '" + e.path + "': " + std::strerror(err);
        note_write_error(m);
        drop_all();
        return fail(err_os, m);
    };
    for (const Held_Replacement& e : h) {
        if (const int err = replace_refusal(e.path)) return refused(e, err);
    }
    std::vector<std::string> folders;
    {
        const Ending_Signals_Held wait;  // an interrupt comes after the last rename
        std::vector<Placed> placed;
        placed.reserve(h.size());
        for (Held_Replacement& e : h) {
            Placed p;
            if (const int err = put_in_place(e, p)) {
                for (auto it = placed.rbegin(); it != placed.rend(); ++it) put_back(*it);
                return refused(e, err);
            }
            placed.push_back(p);
            const std::string folder = folder_part(e.path);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
        for (const Placed& p : placed) remove_old(p);
        for (Held_Replacement& e : h) {
            unlock_held(e);
            free_temp_slot(e.slot);
        }
        h.clear();
    }
    for (const std::string& folder : folders) sync_folder_of(folder + "x");
    return {};
}

}  // namespace
}  // namespace detail

void discard_replacements() {
    holding = false;
    for (Held_Replacement& e : held()) drop_held(e);
    held().clear();
}

std::string first_write_error() { return first_error(); }

void forget_write_errors() { first_error().clear(); }

void flush(int unit) {
    if (valid_unit(unit) && table()[unit].open && table()[unit].file) std::fflush(table()[unit].file);
}

void flush_all() {
    for (int i = min_unit; i <= max_unit; ++i) flush(i);
}

bool is_open(int unit) { return valid_unit(unit) && table()[unit].open; }

std::string unit_file_name(int unit) { return is_open(unit) ? table()[unit].path : std::string(); }

long long remaining_bytes(int unit) {
    if (!is_open(unit)) return -1;
    std::FILE* f = table()[unit].file;
    if (f == nullptr) return -1;
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const long at = std::ftell(f);
    if (at < 0) return -1;
    return st.st_size > at ? static_cast<long long>(st.st_size - at) : 0;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directory_exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

IoResult read_record(int unit, std::string& record) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::read, r);
    if (!u) {
        record.clear();
        return r;
    }
    errno = 0;
    ssize_t n = ::getline(&u->line, &u->line_cap, u->file);
    if (n < 0) {
        record.clear();
        if (std::ferror(u->file)) {
            std::clearerr(u->file);
            return fail(err_os, "Read error on unit " + std::to_string(unit));
        }
        std::clearerr(u->file);  // the keyboard may be read again after an end of file
        return fail(iostat_end, "End of file on unit " + std::to_string(unit));
    }
    u->last_record_start = u->offset;
    u->offset += n;
    std::size_t len = static_cast<std::size_t>(n);
    if (len > 0 && u->line[len - 1] == '\n') --len;
    if (len > 0 && u->line[len - 1] == '\r') --len;
    record.assign(u->line, len);
    return {};
}

IoResult write_record(int unit, std::string_view record) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::write, r);
    if (!u) return r;
    u->last_record_start = u->offset;
    std::size_t n = record.size();
    if ((n && std::fwrite(record.data(), 1, n, u->file) != n) || std::fputc('\n', u->file) == EOF)
        return write_failure(*u, unit, errno);
    u->offset += static_cast<long long>(n) + 1;
    return {};
}

IoResult write_partial(int unit, std::string_view text) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::write, r);
    if (!u) return r;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), u->file) != text.size())
        return write_failure(*u, unit, errno);
    u->offset += static_cast<long long>(text.size());
    std::fflush(u->file);
    return {};
}

IoResult rewind(int unit) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::none, r);
    if (!u) return r;
    if (u->preconnected) return {};
    std::fflush(u->file);
    std::fseek(u->file, 0, SEEK_SET);
    u->offset = 0;
    u->truncate_at = -1;
    u->last_record_start = -1;
    if (u->mode == Mode::readwrite) u->last_use = Mode::none;
    return {};
}

IoResult backspace(int unit) {
    IoResult r;
    Unit* u = unit_for(unit, Mode::none, r);
    if (!u) return r;
    if (u->preconnected) return fail(err_unit, "Cannot backspace unit " + std::to_string(unit));
    std::fflush(u->file);
    long long start = 0;
    if (u->mode == Mode::unformatted_read || u->mode == Mode::unformatted_write ||
        u->mode == Mode::unformatted_readwrite) {
        if (u->access == Access::stream)
            return fail(err_unit, "Cannot backspace the stream unit " + std::to_string(unit));
        if (u->offset >= 8) {
            unsigned char m[4];
            std::fseek(u->file, static_cast<long>(u->offset - 4), SEEK_SET);
            if (std::fread(m, 1, 4, u->file) != 4)
                return fail(err_record, "Cannot backspace unit " + std::to_string(unit) + ": damaged record");
            long long len = m[0] | (m[1] << 8) | (m[2] << 16) | (static_cast<long long>(m[3]) << 24);
            start = u->offset - 8 - len;
            if (start < 0)
                return fail(err_record, "Cannot backspace unit " + std::to_string(unit) + ": damaged record");
        }
    } else {
        start = previous_line_start(u->file, u->offset);
    }
    std::fseek(u->file, static_cast<long>(start), SEEK_SET);
    if (u->mode == Mode::write || u->mode == Mode::unformatted_write ||
        (u->mode == Mode::readwrite && u->last_use == Mode::write))
        u->truncate_at = start;
    u->offset = start;
    return {};
}

}  // namespace rt
