// SPDX-License-Identifier: MIT
// Starts a program on the X display and reports how long it took to show its
// window: from just before the fork to the first Expose of its first mapped
// top-level window, the moment the server shows it and asks for its contents.
//
// startup-waiter <program> [arguments...]
// prints "<seconds to MapNotify> <seconds to Expose>" and ends the program.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SelectEvents(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask)
{
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "cannot connect to the X display\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    SelectEvents(connection.get(), root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    // A round trip, so that the selection is in force before the program starts.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));

    Clock::time_point start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        std::perror("execv");
        _exit(127);
    }

    std::set<xcb_window_t> created;
    xcb_window_t mapped = XCB_NONE;
    double mapSeconds = 0;
    double exposeSeconds = -1;
    bool ended = false;
    pollfd descriptor { xcb_get_file_descriptor(connection.get()), POLLIN, 0 };
    while (exposeSeconds < 0 && SecondsSince(start) < 30) {
        std::unique_ptr<xcb_generic_event_t, void (*)(void*)> event(
            xcb_poll_for_event(connection.get()), std::free);
        if (!event) {
            ended = waitpid(child, nullptr, WNOHANG) == child;
            if (ended || xcb_connection_has_error(connection.get()))
                break;
            poll(&descriptor, 1, 100);
            continue;
        }
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            auto* createNotify = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
            if (createNotify->parent == root && !createNotify->override_redirect) {
                created.insert(createNotify->window);
                SelectEvents(connection.get(), createNotify->window, XCB_EVENT_MASK_EXPOSURE);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto* mapNotify = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (mapped == XCB_NONE && created.contains(mapNotify->window)) {
                mapped = mapNotify->window;
                mapSeconds = SecondsSince(start);
            }
            break;
        }
        case XCB_EXPOSE: {
            auto* expose = reinterpret_cast<xcb_expose_event_t*>(event.get());
            if (expose->window == mapped)
                exposeSeconds = SecondsSince(start);
            break;
        }
        default:
            break;
        }
    }

    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (exposeSeconds < 0) {
        std::fprintf(stderr, "%s showed no window\n", argv[1]);
        return 1;
    }
    std::printf("%.6f %.6f\n", mapSeconds, exposeSeconds);
    return 0;
}
