#pragma once
// Loading of dorunt's components into tables. A .g file is opened, read
// whole into a buffer kept from file to file, closed and parsed from
// memory; other files go through the loader by name.
#include <sys/types.h>

#include <cstdlib>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "compose/component_tables.h"

class ComponentLoader {
public:
    // `log_name`, when not null, names the file the place-name log is to go
    // to, so that reading can tell whether it is one of the inputs.
    explicit ComponentLoader(const std::string* log_name);

    // Appends the STG of the file; false after a reported error.
    bool load(const std::string& file_name);
    // Loads every STG named in a list file, one per line, up to the first
    // that fails.
    bool load_list(const std::string& list_name);

    // True when the log file is one of the files read.
    bool log_is_input() const { return log_is_input_; }
    ComponentTables& tables() { return tables_; }
    // Frees the read buffer; the tables stay.
    void release_buffer();

private:
    // The bytes of the buffer; a read error met after them is raised
    // when the scanner asks for more, as reading the file itself would.
    class BufferInput : public std::streambuf {
    public:
        void reset(char* begin, size_t size, int error);

    protected:
        int_type underflow() override;

    private:
        int error_ = 0;
    };

    bool load_g(const std::string& file_name);
    // Reads the open file into the buffer; 0 or the errno of a failed read.
    int read_all(int fd, bool regular, size_t expected);
    size_t next_capacity(bool regular, size_t expected) const;
    void note_input(dev_t device, ino_t inode);

    ComponentTables tables_;
    bool has_log_identity_ = false;
    dev_t log_device_ = 0;
    ino_t log_inode_ = 0;
    bool log_is_input_ = false;

    struct FreeBlock {
        void operator()(char* block) const { std::free(block); }
    };
    // Read before a file's size decides the buffer's.
    static constexpr size_t kFirstPart = size_t{1} << 20;

    std::unique_ptr<char, FreeBlock> buffer_;
    size_t capacity_ = 0;
    size_t size_ = 0;
    BufferInput buffer_input_;
    std::istream input_{nullptr};
    std::string line_name_;  // scratch of load_list
};
