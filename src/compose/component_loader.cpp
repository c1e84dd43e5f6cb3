#include "compose/component_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compose/g_reader.h"
#include "compose/stg_loader.h"
#include "runtime/messages.h"
#include "runtime/runtime.h"

namespace {

// Thrown out of the buffer's underflow; the stream turns it into its bad
// state, with errno telling why.
struct ReadFailure {};

void report_directory(const std::string& file_name)
{
    report_error(cannot_read_message(file_name, EISDIR));
}

bool has_g_extension(const std::string& file_name)
{
    return file_name.size() >= 2 && file_name.compare(file_name.size() - 2, 2, ".g") == 0;
}

}  // namespace

void ComponentLoader::BufferInput::reset(char* begin, size_t size, int error)
{
    setg(begin, begin, begin + size);
    error_ = error;
}

ComponentLoader::BufferInput::int_type ComponentLoader::BufferInput::underflow()
{
    if (error_) {
        errno = error_;
        throw ReadFailure();
    }
    return traits_type::eof();
}

ComponentLoader::ComponentLoader(const std::string* log_name)
{
    struct stat info;
    if (log_name && stat(log_name->c_str(), &info) == 0) {
        has_log_identity_ = true;
        log_device_ = info.st_dev;
        log_inode_ = info.st_ino;
    }
}

void ComponentLoader::note_input(dev_t device, ino_t inode)
{
    if (has_log_identity_ && device == log_device_ && inode == log_inode_)
        log_is_input_ = true;
}

void ComponentLoader::release_buffer()
{
    buffer_.reset();
    capacity_ = size_ = 0;
    tables_.shrink_to_fit();
}

size_t ComponentLoader::next_capacity(bool regular, size_t expected) const
{
    // One byte more than the size, so that a file read whole shows its end
    // by a short read.
    size_t capacity = std::max<size_t>(capacity_ * 2, 4096);
    if (regular && expected + 1 > capacity)
        capacity = expected + 1;
    // The size of a file is taken on trust only once its first part has
    // shown no NUL byte: a sparse file of zeros ends there too.
    if (size_ < kFirstPart)
        capacity = std::min(capacity, std::max(capacity_ * 2, kFirstPart));
    return capacity;
}

int ComponentLoader::read_all(int fd, bool regular, size_t expected)
{
    size_ = 0;
    for (;;) {
        if (capacity_ <= size_) {
            const size_t capacity = next_capacity(regular, expected);
            buffer_.reset(static_cast<char*>(checked_realloc(buffer_.release(), capacity)));
            capacity_ = capacity;
        }
        const size_t wanted = capacity_ - size_;
        const ssize_t n = read(fd, buffer_.get() + size_, wanted);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        const char* part = buffer_.get() + size_;
        size_ += static_cast<size_t>(n);
        // No .g file holds a NUL byte: the scanner stops there with its
        // error, so what follows (an endless device) is not read.
        if (std::memchr(part, '\0', static_cast<size_t>(n)))
            return 0;
        // A regular file that gave what its size promised, and no more, is
        // at its end.
        if (regular && size_ == expected && static_cast<size_t>(n) < wanted)
            return 0;
    }
}

bool ComponentLoader::load_g(const std::string& file_name)
{
    struct stat info;
    const int fd = open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (stat(file_name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            report_directory(file_name);
        else
            report_error(cannot_open_input_message(file_name));
        return false;
    }
    const bool known = fstat(fd, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        close(fd);
        report_directory(file_name);
        return false;
    }
    const bool regular = known && S_ISREG(info.st_mode);
    const int error = read_all(fd, regular, regular ? static_cast<size_t>(info.st_size) : 0);
    close(fd);

    buffer_input_.reset(buffer_.get(), size_, error);
    input_.rdbuf(&buffer_input_);
    std::unique_ptr<StgNet> net = parse_g(input_, file_name);
    if (!net || !check_loaded_stg(*net))
        return false;
    tables_.append(*net);
    if (known)
        note_input(info.st_dev, info.st_ino);
    return true;
}

bool ComponentLoader::load(const std::string& file_name)
{
    if (has_g_extension(file_name))
        return load_g(file_name);
    std::unique_ptr<LoadedStgNet> loaded = load_stg_file(file_name);
    if (!loaded)
        return false;
    tables_.append(std::get<StgNet>(*loaded));
    struct stat info;
    if (has_log_identity_ && stat(file_name.c_str(), &info) == 0)
        note_input(info.st_dev, info.st_ino);
    return true;
}

bool ComponentLoader::load_list(const std::string& list_name)
{
    FILE* list = fopen(list_name.c_str(), "r");
    if (!list) {
        report_error(cannot_open_input_message(list_name));
        return false;
    }
    struct stat info;
    if (has_log_identity_ && fstat(fileno(list), &info) == 0)
        note_input(info.st_dev, info.st_ino);
    bool ok = true;
    unsigned line_number = 0;
    std::string& name = line_name_;
    for (bool at_end = false; !at_end;) {
        ++line_number;
        // A line ends at LF or at the end of the file; a NUL byte is never
        // part of a file name, so the list ends there (an endless device
        // would otherwise be read on and on).
        name.clear();
        int c;
        while ((c = getc(list)) != EOF && c != '\n' && c != '\0')
            name += static_cast<char>(c);
        if (c == '\0' || (c == EOF && ferror(list))) {
            report_error(syntax_error_message(list_name, line_number));
            ok = false;
            break;
        }
        at_end = c == EOF;
        // Lists written on other systems end their lines with CR LF.
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (name.empty())
            continue;
        if (!load(name)) {
            ok = false;
            break;
        }
    }
    fclose(list);
    return ok;
}
