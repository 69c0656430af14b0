// XInput2 tablet pressure (see the header).
#include "engine/input/x11_pen_reader.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

// Reads pen pressure over an X connection of its own, separate from SDL's. Open connects, selects
// raw events and has ScanDevices fill the list of pressure axes; Poll drains the queued events,
// matches them to that list by device id and folds them into one sample, so several pens share it.
// A device change rebuilds the list in the middle of the drain. Close drops the connection and the
// list, after which Poll reports no change until Open succeeds again.
Display* Dpy(void* d) { return static_cast<Display*>(d); }

// Xlib's error handler is global. Errors on our own connection (a tablet unplugged
// between listing and querying it) are ignored instead of ending the process; errors
// on any other connection (SDL's) go on to the handler that was there before.
Display* ownDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int HandleXError(Display* d, XErrorEvent* e) {
    if (d == ownDisplay) return 0;
    return previousHandler ? previousHandler(d, e) : 0;
}

}  // namespace

float NormalisePressure(double raw, double min, double max) {
    // Written as a negation so that a NaN bound is refused along with an empty range, which would
    // divide by zero. With a range of 0 to 2048, a raw 512 gives 0.25.
    if (!(max > min)) return 0;
    double t = (raw - min) / (max - min);
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

bool IsPressureLabel(std::string_view label) {
    return label == "Abs Pressure" || label == "Abs Tilt Pressure" || label == "Pressure";
}

X11PenReader::~X11PenReader() { Close(); }

bool X11PenReader::Open() {
    if (display) return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        Log::Info("Pen: no X display, pen pressure unavailable");
        return false;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        Log::Info(std::string("Pen: cannot open X display ") + name + ", pen pressure unavailable");
        return false;
    }
    int event = 0, error = 0;
    int major = 2, minor = 2;
    // The server's extension opcode is kept in xiOpcode because Poll recognises XInput events by
    // it. The version call overwrites major and minor with what the server supports.
    if (!XQueryExtension(d, "XInputExtension", &xiOpcode, &event, &error) ||
        XIQueryVersion(d, &major, &minor) != Success || major < 2) {
        Log::Info("Pen: the X server has no XInput 2, pen pressure unavailable");
        XCloseDisplay(d);
        return false;
    }
    ownDisplay = d;
    XErrorHandler old = XSetErrorHandler(HandleXError);
    // Close leaves HandleXError installed, so a second Open gets it back as the old handler.
    // Storing it would make the handler call itself without end.
    if (old != HandleXError) previousHandler = old;
    display = d;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask;
    // Hierarchy events can only be selected for all devices, and raw events only on the root
    // window.
    mask.deviceid = XIAllDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    XFlush(d);
    ScanDevices();
    return true;
}

void X11PenReader::Close() {
    if (display) XCloseDisplay(Dpy(display));
    // Cleared so the handler cannot match a later connection that happens to get the same address.
    if (ownDisplay == display) ownDisplay = nullptr;
    display = nullptr;
    axes.clear();
}

void X11PenReader::ScanDevices() {
    Display* d = Dpy(display);
    axes.clear();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    if (!devices) return;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& dev = devices[i];
        if (dev.use != XISlavePointer || !dev.enabled) continue;
        bool touch = false;
        PressureAxis axis;
        for (int c = 0; c < dev.num_classes; ++c) {
            if (dev.classes[c]->type == XITouchClass) touch = true;
            // The first pressure axis found wins, but the loop runs on, since a touch class listed
            // later still rules the device out.
            if (dev.classes[c]->type != XIValuatorClass || axis.valuator >= 0) continue;
            auto* v = reinterpret_cast<XIValuatorClassInfo*>(dev.classes[c]);
            // An unlabelled axis has no atom to look up, and asking for its name would raise an X
            // error.
            if (v->label == None) continue;
            char* label = XGetAtomName(d, v->label);
            if (label && IsPressureLabel(label)) {
                axis.deviceId = dev.deviceid;
                axis.valuator = v->number;
                axis.min = v->min;
                axis.max = v->max;
                axis.name = dev.name ? dev.name : "";
            }
            if (label) XFree(label);
        }
        if (!touch && axis.valuator >= 0) axes.push_back(axis);
    }
    XIFreeDeviceInfo(devices);
}

bool X11PenReader::Poll(double now) {
    if (!display) return false;
    Display* d = Dpy(display);
    // Kept to tell at the end whether this call changed anything.
    Sample before = sample;
    bool hadPen = HasPen();
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode) continue;
        // Only events whose data was fetched here are freed below.
        if (!XGetEventData(d, cookie)) continue;
        if (cookie->evtype == XI_HierarchyChanged) {
            ScanDevices();
        } else {
            auto* raw = static_cast<XIRawEvent*>(cookie->data);
            auto axis = std::find_if(axes.begin(), axes.end(), [&](const PressureAxis& a) { return a.deviceId == raw->deviceid; });
            if (axis != axes.end()) {
                lastEvent = now;
                if (cookie->evtype == XI_RawMotion) {
                    // raw_values holds one value per set bit of the mask, in bit order.
                    int valueIndex = 0;
                    // With bits 0 and 2 set and the pressure on valuator 2, bit 0 takes value 0
                    // and bit 2 takes value 1. If the pressure bit is not set, the last pressure
                    // stands.
                    for (int bit = 0; bit < raw->valuators.mask_len * 8; ++bit) {
                        if (!XIMaskIsSet(raw->valuators.mask, bit)) continue;
                        if (bit == axis->valuator) {
                            sample.pressure = NormalisePressure(raw->raw_values[valueIndex], axis->min, axis->max);
                        }
                        ++valueIndex;
                    }
                } else {
                    bool down = cookie->evtype == XI_RawButtonPress;
                    if (raw->detail == 1 && !down) sample.pressure = 0;  // the tip lifted
                    if (raw->detail == 2) sample.barrel1 = down;
                    if (raw->detail == 3) sample.barrel2 = down;
                }
            }
        }
        XFreeEventData(d, cookie);
    }
    // A pen pressed but held still sends no events, so pressure alone keeps it in range; a
    // hovering one drops out once PEN_HOVER_TIMEOUT passes without an event.
    sample.inRange = HasPen() && (sample.pressure > 0 || (lastEvent >= 0 && now - lastEvent <= PEN_HOVER_TIMEOUT));
    // Clears pressure and barrel buttons left over from a pen that was unplugged while in use.
    if (!HasPen()) sample = Sample{};
    return hadPen != HasPen() || before.pressure != sample.pressure || before.inRange != sample.inRange ||
           before.barrel1 != sample.barrel1 || before.barrel2 != sample.barrel2;
}

std::string X11PenReader::PenName() const { return axes.empty() ? std::string() : axes.front().name; }

}  // namespace engine
