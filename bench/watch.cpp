// The benchmark's watcher, run by bench/run inside the benchmark's prefix before each launch:
//   watch CLASS TITLE MS FRAME   makes and uses its screen captures once, says "ready", answers
//                                "clock NS" (its QueryPerformanceCounter in ns) to each "c" on
//                                its input and starts on "w": polls about every millisecond
//                                until that window is visible, then captures its rectangle (the
//                                caret masked) until the capture's hash is FRAME (hex), or,
//                                with FRAME "settle", until it has not changed for a second;
//                                then posts WM_CLOSE to the window and says "frame HASH
//                                VISIBLE_NS BEFORE_NS FRAME_NS CAPTURES CAPTURE_US CHANGES":
//                                FRAME_NS the time of the first capture equal to HASH,
//                                BEFORE_NS that of the capture before it (or VISIBLE_NS) (exit
//                                0). Says "busy" when the window is up already, "timeout" after
//                                MS milliseconds (exit 2). Then waits for the end of its input,
//                                so that its own exit never overlaps the measured program's.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kUsage = 64;
constexpr int kNotFound = 2;

HWND FindVisible(const char* windowClass, const char* title)
{
    HWND window = FindWindowA(windowClass, title);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// QueryPerformanceCounter in nanoseconds. bench/run relates it to its own clock through the
// "clock" exchanges of Watch, so nothing here assumes which Linux clock Wine reads.
long long NowNs()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const long long f = frequency.QuadPart;
    return counter.QuadPart / f * 1000000000LL + counter.QuadPart % f * 1000000000LL / f;
}

// Captures of screen rectangles, as the display holds them (a screen DC reads the X server's
// pixels), reduced to a hash of their pixels and their position.
class Screen {
public:
    bool Open()
    {
        GetDesktopWindow();
        screen_ = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen_);
        width_ = GetSystemMetrics(SM_CXSCREEN);
        height_ = GetSystemMetrics(SM_CYSCREEN);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(screen_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!screen_ || !memory_ || !bitmap_) return false;
        bits_ = static_cast<DWORD*>(bits);
        SelectObject(memory_, bitmap_);
        return true;
    }

    // Copies RECT, clipped to the screen, from the display.
    void Grab(RECT rect)
    {
        const RECT whole = Whole();
        IntersectRect(&grabbed_, &rect, &whole);
        BitBlt(memory_, 0, 0, grabbed_.right - grabbed_.left, grabbed_.bottom - grabbed_.top, screen_, grabbed_.left,
               grabbed_.top, SRCCOPY);
        GdiFlush();
    }

    // A hash of the last grab's position and colours, the pixels inside MASKS counted black.
    unsigned long long Hash(const RECT* masks, int maskCount)
    {
        const int w = grabbed_.right - grabbed_.left, h = grabbed_.bottom - grabbed_.top;
        for (int m = 0; m < maskCount; ++m) {
            RECT hidden;
            if (!IntersectRect(&hidden, &masks[m], &grabbed_)) continue;
            for (LONG y = hidden.top; y < hidden.bottom; ++y) {
                for (LONG x = hidden.left; x < hidden.right; ++x) {
                    bits_[(y - grabbed_.top) * width_ + x - grabbed_.left] = 0;
                }
            }
        }
        // FNV-1a; the fourth byte of a pixel is undefined after BitBlt.
        unsigned long long hash = 14695981039346656037ULL;
        auto mix = [&hash](unsigned long value) {
            hash ^= value;
            hash *= 1099511628211ULL;
        };
        mix(grabbed_.left);
        mix(grabbed_.top);
        mix(w);
        mix(h);
        for (int y = 0; y < h; ++y) {
            const DWORD* row = bits_ + y * width_;
            for (int x = 0; x < w; ++x) mix(row[x] & 0xFFFFFF);
        }
        return hash;
    }

    RECT Whole() const { return RECT{0, 0, width_, height_}; }

private:
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    DWORD* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    RECT grabbed_{};
};

// The caret of THREAD in screen coordinates, or an empty rectangle. It blinks: a capture that
// included it would never settle.
RECT CaretOf(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    RECT caret{};
    if (GetGUIThreadInfo(thread, &info) && info.hwndCaret) {
        caret = info.rcCaret;
        MapWindowPoints(info.hwndCaret, nullptr, reinterpret_cast<POINT*>(&caret), 2);
    }
    return caret;
}

int Watch(const char* windowClass, const char* title, DWORD timeoutMs, const char* frame)
{
    // The benchmark reads each line the moment it is written.
    auto say = [](const char* line) {
        std::puts(line);
        std::fflush(stdout);
    };
    const bool settle = std::strcmp(frame, "settle") == 0;
    const unsigned long long wanted = settle ? 0 : std::strtoull(frame, nullptr, 16);

    // Everything a capture needs is made, and used once, before the program starts: the first
    // use loads the display driver and the theme library into this process (tens of
    // milliseconds), which must not compete with the program being measured.
    Screen screen;
    if (!screen.Open()) {
        say("error no screen capture");
        return kNotFound;
    }
    const RECT caret = CaretOf(GetCurrentThreadId());
    screen.Grab(screen.Whole());
    screen.Hash(&caret, 1);
    NowNs();

    HWND window = FindVisible(windowClass, title);
    if (window) {
        say("busy");
        while (std::fgetc(stdin) != EOF) {
        }
        return kNotFound;
    }
    say("ready");
    // "c" asks for this clock's time, "w" starts the watch.
    for (int c; (c = std::fgetc(stdin)) != 'w';) {
        if (c == EOF) return kNotFound;
        if (c == 'c') {
            std::printf("clock %lld\n", NowNs());
            std::fflush(stdout);
        }
    }

    int status = kNotFound;
    const DWORD start = GetTickCount();
    // Sleep(1) lasts about 1.1 ms here: fine against launches of 100 ms and more, and it
    // leaves the CPU and the wineserver to the program being measured.
    while (!(window = FindVisible(windowClass, title)) && GetTickCount() - start <= timeoutMs) Sleep(1);
    if (!window) {
        say("timeout");
    } else {
        // Until the window's capture equals WANTED; when settling, until it has not changed
        // for kQuietNs, and then the first capture that equalled the last one.
        constexpr long long kQuietNs = 1000000000LL;
        constexpr int kMaxChanges = 256;
        struct Change {
            unsigned long long hash;
            long long at, previous;  // this capture's time and the one before's
        } changes[kMaxChanges];
        int changeCount = 0;
        bool overflow = false;
        const long long visible = NowNs();
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        long long captureNs = 0, found = 0, previous = visible, missed = 0;
        unsigned long captures = 0;
        unsigned long long hash = 0;
        while (IsWindow(window) && GetTickCount() - start <= timeoutMs) {
            RECT rect, masks[2];
            GetWindowRect(window, &rect);
            // The caret where it was just before and just after the grab.
            masks[0] = CaretOf(thread);
            const long long before = NowNs();
            screen.Grab(rect);
            const long long after = NowNs();
            masks[1] = CaretOf(thread);
            hash = screen.Hash(masks, 2);
            const long long at = before + (after - before) / 2;
            captureNs += after - before;
            ++captures;
            if (!settle) {
                if (hash == wanted) {
                    found = at;
                    missed = previous;
                    break;
                }
            } else if (!changeCount || changes[changeCount - 1].hash != hash) {
                if (changeCount == kMaxChanges) {
                    overflow = true;
                    break;
                }
                changes[changeCount++] = {hash, at, previous};
            } else if (at - changes[changeCount - 1].at >= kQuietNs) {
                int first = 0;
                while (changes[first].hash != hash) ++first;
                found = changes[first].at;
                missed = changes[first].previous;
                break;
            }
            previous = at;
            Sleep(1);
        }
        if (found) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            std::printf("frame %016llx %lld %lld %lld %lu %lld %d\n", hash, visible, missed, found, captures,
                        captureNs / static_cast<long long>(captures) / 1000, changeCount);
            std::fflush(stdout);
            status = 0;
        } else {
            say(overflow ? "unsettled" : "timeout");
        }
    }
    while (std::fgetc(stdin) != EOF) {
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5) return Watch(argv[1], argv[2], std::strtoul(argv[3], nullptr, 10), argv[4]);
    std::fprintf(stderr, "usage: watch CLASS TITLE MS settle|FRAME\n");
    return kUsage;
}
