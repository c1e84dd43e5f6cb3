#pragma once
// Nested scopes of identifiers bound to values of type T, with shadowing.
// The parser binds names to declarations (VeliqTypeScope), the static test
// to static flags (VeliqStaticScope), the expansion to expressions.
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <class T>
class VeliqScope {
public:
    // A new table has no names and one open scope.
    VeliqScope() : scopes_(1) {}
    VeliqScope(const VeliqScope&) = delete;
    VeliqScope& operator=(const VeliqScope&) = delete;

    void open_scope() { scopes_.emplace_back(); }

    // Binds `name` to `value` in the innermost scope; it hides every outer
    // binding of the name until that scope is closed.
    void declare(const std::string& name, T value)
    {
        auto it = names_.try_emplace(name).first;
        it->second.push_back(std::move(value));
        scopes_.back().push_back(&it->first);
    }

    // `declare` of a set value built from `values` (kept in the given order)
    // by the `make_veliq_list` found for the element type.
    template <class V = T>
    void declare_set(const std::string& name, std::vector<V> values)
    {
        declare(name, make_veliq_list(std::move(values)));
    }

    // The innermost binding of `name`, or null when the name is unbound.
    const T* innermost(const std::string& name) const
    {
        auto it = names_.find(name);
        return it == names_.end() ? nullptr : &it->second.back();
    }
    T* innermost(const std::string& name)
    {
        auto it = names_.find(name);
        return it == names_.end() ? nullptr : &it->second.back();
    }

    // Removes every binding made in the innermost scope, then the scope.
    void close_scope()
    {
        std::vector<const std::string*>& scope = scopes_.back();
        while (!scope.empty())
            undeclare(*scope.back());
        scopes_.pop_back();
    }

    // Removes one record of `name` from the innermost scope and the innermost
    // binding of the name; the name leaves the table with its last binding.
    void undeclare(const std::string& name)
    {
        std::vector<const std::string*>& scope = scopes_.back();
        for (size_t i = scope.size(); i-- > 0;) {
            if (*scope[i] == name) {
                scope[i] = scope.back();
                scope.pop_back();
                break;
            }
        }
        auto it = names_.find(name);
        if (it == names_.end())
            return;
        it->second.pop_back();
        if (it->second.empty())
            names_.erase(it);
    }

    // Observers.
    size_t scope_count() const { return scopes_.size(); }
    size_t name_count() const { return names_.size(); }
    size_t binding_count(const std::string& name) const
    {
        auto it = names_.find(name);
        return it == names_.end() ? 0 : it->second.size();
    }

private:
    // Keys stay put when the map rehashes, so the scopes may point at them.
    std::unordered_map<std::string, std::deque<T>> names_;
    std::vector<std::vector<const std::string*>> scopes_;
};
