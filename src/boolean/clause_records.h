#pragma once
// The clauses of a formula as SatSolver::export_clauses gives them: each
// record is a length, then the literal codes; length 0 is the empty clause.
// The one place that reads the records' layout.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "boolean/literal.h"

// Where clause records come from: a solver, or a formula's solver.
class ClauseSource {
public:
    // Records: length, then the literals; length 0 is the empty clause.
    virtual void export_clauses(std::vector<int32_t>& out) = 0;
    virtual uint32_t num_variables() = 0;

protected:
    ~ClauseSource() = default;
};

// A forward cursor over the words of the records: Words::read makes the
// value at a word, Words::width tells how many words it takes.
template <class Words>
class RecordCursor {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename Words::Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    explicit RecordCursor(const int32_t* at) : at_(at) {}
    value_type operator*() const { return Words::read(at_); }
    RecordCursor& operator++()
    {
        at_ += Words::width(at_);
        return *this;
    }
    bool operator==(const RecordCursor& other) const { return at_ == other.at_; }
    bool operator!=(const RecordCursor& other) const { return at_ != other.at_; }

private:
    const int32_t* at_;
};

class ClauseRecords {
public:
    struct LiteralWords {
        using Value = Literal;
        static Literal read(const int32_t* at) { return Literal(static_cast<uint32_t>(*at)); }
        static size_t width(const int32_t*) { return 1; }
    };

    // One clause of the records; valid while they are.
    class Clause {
    public:
        using Iterator = RecordCursor<LiteralWords>;

        explicit Clause(const int32_t* record) : record_(record) {}
        uint32_t size() const { return static_cast<uint32_t>(record_[0]); }
        Literal operator[](uint32_t k) const { return LiteralWords::read(record_ + 1 + k); }
        uint32_t variable(uint32_t k) const { return (*this)[k].variable(); }
        Iterator begin() const { return Iterator(record_ + 1); }
        Iterator end() const { return Iterator(record_ + 1 + size()); }

    private:
        friend class ClauseRecords;
        const int32_t* record_;
    };

    struct ClauseWords {
        using Value = Clause;
        static Clause read(const int32_t* at) { return Clause(at); }
        static size_t width(const int32_t* at) { return 1 + static_cast<uint32_t>(*at); }
    };
    using Iterator = RecordCursor<ClauseWords>;

    ClauseRecords() = default;
    explicit ClauseRecords(std::vector<int32_t> records);
    // The source's clauses as they stand now.
    explicit ClauseRecords(ClauseSource& source);

    Iterator begin() const { return Iterator(records_.data()); }
    Iterator end() const { return Iterator(records_.data() + records_.size()); }

    // Where the clause starts in the records, and the clause starting there.
    size_t offset(const Clause& clause) const
    {
        return static_cast<size_t>(clause.record_ - records_.data());
    }
    Clause at(size_t offset) const { return Clause(records_.data() + offset); }

    // One more than the highest variable of a clause; 0 when there is none.
    uint32_t variable_bound() const { return variable_bound_; }
    // Whether a record is the empty clause.
    bool contradictory() const { return contradictory_; }

private:
    void scan();

    std::vector<int32_t> records_;
    uint32_t variable_bound_ = 0;
    bool contradictory_ = false;
};
