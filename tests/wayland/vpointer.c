/* A pointer for the headless Wayland test desktop: moves and clicks through the wlroots
 * virtual-pointer protocol, the one way to reach clients on a seat without a mouse.
 * usage: vpointer WIDTHxHEIGHT [STEP...]   where STEP is  move:X,Y  down:left|right
 *        up:left|right  (each step is one pointer frame, sent and flushed).
 * Steps are then read from standard input, one a line, until it ends: the seat has a
 * pointer only while this device exists, and a client that starts after it can take
 * events from its very first move. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

/* The protocol's two interfaces, written out by hand: no Debian package ships its XML.
 * Request order is the protocol's opcode order. */
extern const struct wl_interface zwlr_virtual_pointer_v1_interface;
static const struct wl_interface *manager_create_types[] = {&wl_seat_interface, &zwlr_virtual_pointer_v1_interface};
static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", manager_create_types},
    {"destroy", "", NULL},
};
static const struct wl_interface manager_interface = {"zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL};
static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL, NULL};
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},          {"motion_absolute", "uuuuu", no_types}, {"button", "uuu", no_types},
    {"axis", "uuf", no_types},            {"frame", "", no_types},                {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},        {"axis_discrete", "uufi", no_types},    {"destroy", "", no_types},
};
const struct wl_interface zwlr_virtual_pointer_v1_interface = {"zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL};

enum { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4, DESTROY = 8 };
enum { BTN_LEFT = 0x110, BTN_RIGHT = 0x111 };

static struct wl_proxy *manager;
static struct wl_seat *seat;

static void global(void *data, struct wl_registry *reg, uint32_t name, const char *iface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(iface, manager_interface.name) == 0)
        manager = wl_registry_bind(reg, name, &manager_interface, 1);
    else if (strcmp(iface, "wl_seat") == 0 && !seat)
        seat = wl_registry_bind(reg, name, &wl_seat_interface, 1);
}
static void global_remove(void *data, struct wl_registry *reg, uint32_t name)
{
    (void)data;
    (void)reg;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static struct wl_display *display;
static struct wl_proxy *pointer;
static unsigned width, height;

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

/* Sends one step; 0 when it was understood. */
static int step(const char *text)
{
    unsigned x, y;
    char button[16];
    if (sscanf(text, "move:%u,%u", &x, &y) == 2) {
        wl_proxy_marshal(pointer, MOTION_ABSOLUTE, now_ms(), x, y, width, height);
    } else if (sscanf(text, "down:%15s", button) == 1 || sscanf(text, "up:%15s", button) == 1) {
        const uint32_t code = strcmp(button, "right") == 0 ? BTN_RIGHT : BTN_LEFT;
        wl_proxy_marshal(pointer, BUTTON, now_ms(), code, text[0] == 'd' ? 1u : 0u);
    } else {
        fprintf(stderr, "vpointer: unknown step '%s'\n", text);
        return 2;
    }
    wl_proxy_marshal(pointer, FRAME);
    wl_display_roundtrip(display);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 2 || sscanf(argv[1], "%ux%u", &width, &height) != 2) {
        fprintf(stderr, "usage: vpointer WIDTHxHEIGHT [move:X,Y|down:BUTTON|up:BUTTON]...\n");
        return 2;
    }
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "vpointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "vpointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    pointer = wl_proxy_marshal_constructor(manager, 0, &zwlr_virtual_pointer_v1_interface, seat, NULL);
    wl_display_roundtrip(display);
    for (int i = 2; i < argc; ++i)
        if (step(argv[i]) != 0)
            return 2;
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = 0;
        if (line[0] && step(line) != 0)
            return 2;
    }
    wl_proxy_marshal(pointer, DESTROY);
    wl_proxy_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
