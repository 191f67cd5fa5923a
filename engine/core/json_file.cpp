/*
 * Reads files under a byte cap and a time limit, and parses JSON into either a document or a
 * located fault. FileReader opens a path, settles what kind of file it is and reads it;
 * read_capped_file loops over it to collect the whole text. parse_json then drives the library's
 * SAX parser through CheckedDom, which builds the document while tracking depth and the path to
 * the current value. On a fault, parse_json turns what CheckedDom recorded into a line and column
 * in the text.
 */
#include "engine/core/json_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace engine {

using nlohmann::json;

// Returns string literals, so FileReader can keep the pointer without owning it.
const char* file_kind_name(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFREG: return "a file";
        case S_IFDIR: return "a folder";
        case S_IFIFO: return "a FIFO (named pipe)";
        case S_IFSOCK: return "a socket";
        case S_IFCHR: return "a character device";
        case S_IFBLK: return "a block device";
        default: return "not a file";
    }
}

namespace {

// The monotonic clock, so that setting the system time cannot stretch or shorten the wait on a
// pipe.
long long monotonic_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileReader::open(const std::string& path, std::string& error) {
    path_ = path;
    // Looked at before opening: opening a socket fails with a reason that names nothing.
    struct stat st {};
    // A failed stat is not reported here: the open below then fails or succeeds by itself and
    // supplies the reason.
    if (::stat(path.c_str(), &st) == 0 && (S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode))) {
        error = path + ": " + file_kind_name(st.st_mode) + ", not a file";
        return false;
    }
    // O_NONBLOCK: a FIFO with no writer would otherwise hold the open forever.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    // Asked again of the descriptor, because the path may have come to name something else since
    // the stat above.
    if (::fstat(fd_, &st) != 0) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    kind_ = file_kind_name(st.st_mode);
    // A folder can be opened read-only and would fail only at the first read, so it is refused
    // here with that same reason.
    if (S_ISDIR(st.st_mode)) {
        error = path + ": cannot be read (" + std::strerror(EISDIR) + ")";
        return false;
    }
    if (S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode)) {
        error = path + ": " + kind_ + ", not a file";
        return false;
    }
    regular_ = S_ISREG(st.st_mode);
    if (regular_) {
        size_ = static_cast<unsigned long long>(st.st_size);
        // A plain file never makes read(2) wait; blocking reads keep the loop simple.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
        // Set once per open, so all reads together share the one wait.
        deadline_ms_ = monotonic_ms() + kPipeWaitMs;
    }
    return true;
}

long FileReader::read(char* buf, std::size_t n, std::string& error) {
    for (;;) {
        const ssize_t got = ::read(fd_, buf, n);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = path_ + ": cannot be read (" + std::strerror(errno) + ")";
            return -1;
        }
        // Reached only when nothing is ready yet. With a deadline at 1500 ms and the clock at
        // 1200, the poll below waits at most 300 ms.
        const long long left = deadline_ms_ - monotonic_ms();
        if (left <= 0) {
            error = path_ + ": " + kind_ + " that did not end within " + std::to_string(kPipeWaitMs) + " ms";
            return -1;
        }
        // The result of the poll is not needed: data, a hang-up, a signal or a timeout all lead
        // back to read, and then to the deadline if there is still nothing.
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
}

// A pipe may hand over its data in pieces, so one read is not enough. An error part way returns -1
// even though buf already holds some bytes.
long FileReader::read_full(char* buf, std::size_t n, std::string& error) {
    std::size_t done = 0;
    while (done < n) {
        const long got = read(buf + done, n - done, error);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

bool read_capped_file(const std::string& path, std::size_t cap, std::string& out, std::string& error) {
    out.clear();
    FileReader file;
    if (!file.open(path, error)) return false;
    auto too_large = [&] {
        out.clear();
        error = path + ": larger than " + std::to_string(cap) + " bytes";
        return false;
    };
    // A plain file says its size up front; pipes and devices are found out by reading.
    if (file.regular()) {
        if (file.size() > cap) return too_large();
        out.reserve(static_cast<std::size_t>(file.size()));
    }
    char buf[64 * 1024];
    for (;;) {
        const long n = file.read(buf, sizeof buf, error);
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0) break;
        // Checked before appending, so out never exceeds cap; exactly cap bytes are accepted.
        // Plain files need it as well, since one can grow after its size was taken.
        if (out.size() + static_cast<std::size_t>(n) > cap) return too_large();
        out.append(buf, static_cast<std::size_t>(n));
    }
    // An empty plain file is a success with empty text; only other kinds are refused for giving
    // nothing.
    if (!file.regular() && out.empty()) {
        // A FIFO nobody writes to reads as ended at once: say what it was.
        error = path + ": " + file.kind() + " that gave nothing";
        return false;
    }
    return true;
}

std::string JsonError::place_and_what() const {
    if (line == 0) return what;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

std::string JsonError::message(const std::string& file) const { return file + ": " + place_and_what(); }

namespace {

void set_place(const std::string& text, std::size_t byte, JsonError& e) {
    e.line = 1;
    e.column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
}

// The byte where nesting first goes past `limit`, skipping brackets inside strings.
std::size_t first_too_deep(const std::string& text, int limit) {
    // A second walk over the text, because the parser's callbacks for opening brackets carry no
    // byte position. It counts as CheckedDom::open does: with a limit of 256, the 257th open
    // bracket is the one returned.
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// Escapes a key for a JSON pointer: "a/b~c" becomes "a~1b~0c". One pass over the key keeps the
// added tildes from being escaped again.
std::string escape_pointer(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Builds the document like json::parse does, but keeps track of where it is, stops at the
// depth limit, and answers faults instead of throwing them.
class CheckedDom {
public:
    // The false turns off the library's exceptions. The document is built in root, which must
    // outlive this object.
    explicit CheckedDom(json& root) : dom_(root, false) {}

    bool null() { return scalar(dom_.null()); }
    bool boolean(bool v) { return scalar(dom_.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return scalar(dom_.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(dom_.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return scalar(dom_.number_float(v, s)); }
    bool string(json::string_t& v) { return scalar(dom_.string(v)); }
    bool binary(json::binary_t& v) { return scalar(dom_.binary(v)); }
    // The depth check comes first, so a bracket past the limit never reaches the document;
    // returning false stops the parser.
    bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
    bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
    bool key(json::string_t& k) {
        frames_.back().key = k;
        frames_.back().has_key = true;
        return dom_.key(k);
    }
    bool end_object() { return close(dom_.end_object()); }
    bool end_array() { return close(dom_.end_array()); }

    // Syntax errors and numbers out of range both arrive here. The pointer is taken now, while
    // frames_ still describes the place.
    bool parse_error(std::size_t byte, const std::string& token, const nlohmann::detail::exception& ex) {
        failed_ = true;
        byte_ = byte;
        pointer_ = pointer();
        token_ = token;
        error_id_ = ex.id;
        what_ = ex.what();
        return false;
    }

    bool too_deep() const { return too_deep_; }
    bool failed() const { return failed_; }
    int error_id() const { return error_id_; }
    const std::string& what() const { return what_; }
    const std::string& token() const { return token_; }
    const std::string& failed_at() const { return pointer_; }
    std::size_t byte() const { return byte_; }

private:
    // One open array or object. index counts the elements finished, which makes it the index of
    // the one being read; has_key tells an object with no key yet from one whose key is "".
    struct Frame {
        bool array = false;
        std::size_t index = 0;
        bool has_key = false;
        std::string key;
    };

    bool scalar(bool ok) {
        advance();
        return ok;
    }
    void advance() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    bool open(bool array) {
        if (static_cast<int>(frames_.size()) >= kJsonMaxDepth) {
            too_deep_ = true;
            pointer_ = pointer();
            return false;
        }
        frames_.push_back(Frame{array, 0, false, {}});
        return true;
    }
    // Popped before advancing, so that the closed container counts as one element of its parent.
    // In [[1,2],{"a":3}] the inner array moves the outer index to 1, and the 3 is at "/1/a".
    bool close(bool ok) {
        frames_.pop_back();
        advance();
        return ok;
    }
    std::string pointer() const {
        // The first levels are enough to find the place; a pointer 256 levels long is not.
        constexpr size_t kShown = 8;
        std::string p;
        size_t shown = 0;
        for (const Frame& f : frames_) {
            if (shown++ == kShown) return p + "/...";
            if (f.array)
                p += "/" + std::to_string(f.index);
            else if (f.has_key)
                p += "/" + escape_pointer(f.key);
        }
        return p;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    bool too_deep_ = false;
    bool failed_ = false;
    int error_id_ = 0;
    std::size_t byte_ = 0;
    std::string what_;
    std::string token_;
    std::string pointer_;
};

}  // namespace

bool parse_json(const std::string& text, json& out, JsonError& error) {
    error = JsonError{};
    // Built apart from out, which changes only on success.
    json doc;
    CheckedDom sax(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax);
    } catch (const std::exception& e) {
        // Nothing the parser raises should get here; if it does, it is still a refused file.
        error.what = std::string("malformed JSON (") + e.what() + ")";
        return false;
    }
    if (ok && !sax.failed() && !sax.too_deep()) {
        out = std::move(doc);
        return true;
    }
    error.at = sax.failed_at();
    // Tested before the parser's own faults: a stop at the depth limit sets no error id or byte,
    // so the place has to be searched for in the text.
    if (sax.too_deep()) {
        set_place(text, first_too_deep(text, kJsonMaxDepth), error);
        error.what = "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";
        return false;
    }
    // The library's id for a number that overflows. In [1e400] the parser stands at 6 and the
    // token is 5 long, so the place is offset 1, column 2.
    if (sax.error_id() == 406) {
        // A number no double holds (1e400): the parser stands just past it.
        const std::size_t len = sax.token().size();
        set_place(text, sax.byte() >= len ? sax.byte() - len : 0, error);
        error.what = "number out of range (" + sax.what() + ")";
        return false;
    }
    // The parser counts the bytes it has read, including the offending one: [1,] fails at 4, which
    // is offset 3, column 4. The test keeps 0 from wrapping.
    set_place(text, sax.byte() > 0 ? sax.byte() - 1 : 0, error);
    error.what = "malformed JSON (" + sax.what() + ")";
    return false;
}

bool read_json_file(const std::string& path, std::size_t cap, json& out, std::string& error) {
    std::string text;
    if (!read_capped_file(path, cap, text, error)) return false;
    JsonError fault;
    if (!parse_json(text, out, fault)) {
        error = fault.message(path);
        return false;
    }
    return true;
}

}  // namespace engine
