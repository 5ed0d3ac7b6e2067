#pragma once

// What is handed over passes: members, immutable tables, functions that take
// what they work on.

#include <vector>

namespace fixture {

class Service;

class Window {
public:
    explicit Window(Service &service) : service_(service) {}
    Service &service() { return service_; }
    static Window *make(Service &service);
    void set_service(Service *service) { service_ = *service; }

private:
    Service &service_;
};

const std::vector<int> &limits_table();
Window *make_window(Service &service);
void set_stays_on_top(Window *w, bool on);
extern const int kLimit;
// Service &service();  a comment is not a declaration

}  // namespace fixture
