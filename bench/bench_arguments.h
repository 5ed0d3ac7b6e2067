#pragma once

// The command line of a benchmark. A bench names the options it knows (and
// whether each takes a value) and how many plain arguments it takes;
// anything else (an unknown option, an option without its value, a plain
// argument too many, a count that is not a number) is said on stderr with
// the bench's usage, and the bench stops before it does any work.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Option {
    const char *name;  // "--rounds"
    bool takes_value;
};

class Arguments {
public:
    Arguments(int argc, char **argv, std::initializer_list<Option> known, std::size_t most_plain, const char *usage)
        : usage_(usage)
    {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (a.size() > 1 && a[0] == '-') {
                const Option *found = nullptr;
                for (const Option &o : known)
                    if (a == o.name)
                        found = &o;
                if (!found)
                    stop("unknown option " + a);
                if (found->takes_value && i + 1 >= argc)
                    stop("the option " + a + " needs a value");
                options_[a] = found->takes_value ? argv[++i] : "";
            } else if (plain_.size() < most_plain) {
                plain_.push_back(a);
            } else {
                stop("unexpected argument " + a);
            }
        }
    }

    bool has(const std::string &option) const { return options_.count(option) > 0; }
    std::string value(const std::string &option, const std::string &otherwise = {}) const
    {
        const auto it = options_.find(option);
        return it == options_.end() ? otherwise : it->second;
    }
    // The option's value as a count of at least 1.
    int count(const std::string &option, int otherwise) const
    {
        return has(option) ? whole_number(value(option)) : otherwise;
    }

    // Plain argument i, or otherwise when it was not given.
    std::string plain(std::size_t i, const std::string &otherwise = {}) const
    {
        return i < plain_.size() ? plain_[i] : otherwise;
    }
    int plain_count(std::size_t i, int otherwise) const
    {
        return i < plain_.size() ? whole_number(plain_[i]) : otherwise;
    }

private:
    [[noreturn]] void stop(const std::string &why) const
    {
        std::fprintf(stderr, "%s\nusage: %s\n", why.c_str(), usage_);
        std::exit(2);
    }

    int whole_number(const std::string &text) const
    {
        char *end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || n < 1 || n > 1000000)
            stop("not a count: " + text);
        return int(n);
    }

    const char *usage_;
    std::map<std::string, std::string> options_;
    std::vector<std::string> plain_;
};

}  // namespace bench
