/*
 * Renders printf-style text from typed arguments, so that a format that doesn't fit them yields a
 * visible marker instead of a misread argument. formatArgsAppend scans the format once, left to
 * right: plain text is copied, and a directive is parsed in the fixed order position, flags,
 * width, precision, length, letter. render then picks a printer by the letter, once integerOf,
 * realOf or a kind test has accepted the argument. Numbers end in printNumber, which calls
 * snprintf; text and pointers end in pad. The state carried along is the output string and the
 * index of the next sequential argument.
 */
#include <Core/Format.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace core {

const char* FormatArg::kindName() const
{
    switch (m_kind) {
    case Kind::Signed: return "int";
    case Kind::Unsigned: return "uint";
    case Kind::Real: return "double";
    case Kind::Char: return "char";
    case Kind::Text: return "string";
    // A Value reports the kind it holds, so a dictionary given to "%d" prints "%!d(dictionary)".
    case Kind::Value: return core::kindName(value().kind());
    case Kind::Object: return "object";
    case Kind::Date: return "date";
    case Kind::Pointer: return "pointer";
    }
    return "unknown";
}

// Text is either a borrowed view or an owned string, depending on the constructor used. The view
// returned for an owned string points into this FormatArg and is good only while it lives. For
// other kinds std::get throws.
std::string_view FormatArg::text() const
{
    if (auto* owned = std::get_if<std::string>(&m_v))
        return *owned;
    return std::get<std::string_view>(m_v);
}

const Value& FormatArg::value() const
{
    if (auto* borrowed = std::get_if<const Value*>(&m_v))
        return **borrowed;
    return std::get<Value>(m_v);
}

namespace {

// Width and precision beyond this are refused: formats may come from string tables on disk.
constexpr int kMaxWidth = 4096;

// One parsed directive. A width or precision of -1 means "not given", which differs from a
// precision of 0: "%.0f" drops the decimals, while "%f" prints six.
struct Directive {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = -1;
    int precision = -1;
    enum class Length { None, Char, Short, Long, LongLong, Size, Max, PtrDiff, LongDouble } length = Length::None;
    char conversion = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number; false when it overflows the cap.
bool readNumber(std::string_view f, size_t& i, int& out)
{
    // With no digits at all this succeeds with 0, which is how "%.f" comes to mean precision 0.
    long n = 0;
    while (i < f.size() && isDigit(f[i])) {
        n = n * 10 + (f[i] - '0');
        // Testing after each digit keeps n from overflowing however long the number is. On failure
        // i stays on the digit that broke the cap, so the caller still has to skip the rest of the
        // number.
        if (n > kMaxWidth)
            return false;
        ++i;
    }
    out = static_cast<int>(n);
    return true;
}

void marker(std::string& out, char conversion, const char* what)
{
    out += "%!";
    // A conversion of 0 stands for "no letter was reached" and leaves just "%!(NOVERB)".
    if (conversion)
        out += conversion;
    out += '(';
    out += what;
    out += ')';
}

// Precision cuts the text first, then width fills what is left: "[%6s]" with "ab" gives four
// spaces and "ab". Both count bytes, not characters. The zero flag has no effect here; the fill is
// spaces.
void pad(std::string& out, std::string_view text, const Directive& dir)
{
    size_t width = dir.width > 0 ? static_cast<size_t>(dir.width) : 0;
    if (dir.precision >= 0 && text.size() > static_cast<size_t>(dir.precision))
        text = text.substr(0, static_cast<size_t>(dir.precision));
    size_t fill = width > text.size() ? width - text.size() : 0;
    if (!dir.left)
        out.append(fill, ' ');
    out.append(text);
    if (dir.left)
        out.append(fill, ' ');
}

// Builds the printf directive of a numeric conversion from the parsed flags, for a value we already typed.
template <typename T>
void printNumber(std::string& out, const Directive& dir, char conversion, const char* lengthText, T value)
{
    // At most 13 characters go in, the final NUL included: the percent sign, five flags, "*.*", a
    // two-letter length and the conversion. Flags are booleans, so repeating one in the format
    // can't make this longer.
    char fmt[32];
    size_t n = 0;
    fmt[n++] = '%';
    if (dir.left)
        fmt[n++] = '-';
    if (dir.plus)
        fmt[n++] = '+';
    if (dir.space)
        fmt[n++] = ' ';
    if (dir.alternate)
        fmt[n++] = '#';
    if (dir.zero)
        fmt[n++] = '0';
    // Width and precision travel as int arguments, so no digits need to be written into the
    // directive. The value's type must match lengthText and conversion: long long or unsigned long
    // long with "ll", double with "".
    fmt[n++] = '*';
    fmt[n++] = '.';
    fmt[n++] = '*';
    for (const char* l = lengthText; *l; ++l)
        fmt[n++] = *l;
    fmt[n++] = conversion;
    fmt[n] = 0;
    int width = dir.width > 0 ? dir.width : 0;
    int precision = dir.precision;   // negative means "as if omitted"
    char stack[160];
    int written = std::snprintf(stack, sizeof stack, fmt, width, precision, value);
    if (written < 0)
        return;
    // snprintf returns the full length even when it had to cut. Exactly 160 counts as cut too,
    // because the NUL needs a place.
    if (static_cast<size_t>(written) < sizeof stack) {
        out.append(stack, static_cast<size_t>(written));
        return;
    }
    size_t at = out.size();
    // The extra byte is for the NUL that snprintf writes; the second resize takes it off again.
    // For "%4000d" the string grows by 4001, then shrinks by 1.
    out.resize(at + static_cast<size_t>(written) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(written) + 1, fmt, width, precision, value);
    out.resize(at + static_cast<size_t>(written));
}

// Drops the sign extension of narrow arguments: int8_t(-1) is stored as 64 one bits, and with
// bytes = 1 the mask leaves 0xFF. Eight bytes are handled apart because a shift by 64 is
// undefined.
uint64_t maskToWidth(uint64_t bits, unsigned bytes)
{
    return bytes >= 8 ? bits : bits & ((uint64_t(1) << (bytes * 8)) - 1);
}

// Moves the top bit of the original type to bit 63 and shifts back arithmetically. A uint32_t of
// 0xFFFFFFFF has shift 32 and becomes -1, which is what "%d" shows for it.
int64_t signExtend(uint64_t bits, unsigned bytes)
{
    if (bytes >= 8)
        return static_cast<int64_t>(bits);
    unsigned shift = 64 - bytes * 8;
    return static_cast<int64_t>(bits << shift) >> shift;
}

// The integer an argument holds for an integer conversion; false when it holds none.
bool integerOf(const FormatArg& arg, uint64_t& bits, unsigned& width, bool& isSigned)
{
    switch (arg.kind()) {
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned:
    case FormatArg::Kind::Char:
        bits = arg.integer().bits;
        width = arg.integer().width;
        isSigned = arg.kind() == FormatArg::Kind::Signed;
        return true;
    case FormatArg::Kind::Value:
        if (!arg.value().isNumber())
            return false;
        // A number held in a Value has no original C width, so it counts as a signed 64-bit
        // integer. A real is converted first: Value(2.9) prints as 2 under "%d".
        bits = static_cast<uint64_t>(arg.value().integerValue());
        width = 8;
        isSigned = true;
        return true;
    default: return false;
    }
}

bool realOf(const FormatArg& arg, double& out)
{
    // Integers are widened, so "%.1f" with 12 prints 12.0. A char isn't taken as a number here and
    // gets a marker.
    switch (arg.kind()) {
    case FormatArg::Kind::Real: out = arg.real(); return true;
    case FormatArg::Kind::Signed: out = static_cast<double>(static_cast<int64_t>(arg.integer().bits)); return true;
    case FormatArg::Kind::Unsigned: out = static_cast<double>(arg.integer().bits); return true;
    case FormatArg::Kind::Value:
        if (!arg.value().isNumber())
            return false;
        out = arg.value().doubleValue();
        return true;
    default: return false;
    }
}

void appendUtf8(std::string& out, uint32_t cp)
{
    // Surrogates and values past U+10FFFF have no UTF-8 form and become U+FFFD, so the output
    // stays valid. As an example of the branches below, 0x20AC takes the three-byte one and gives
    // E2 82 AC.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendPointer(std::string& out, const Directive& dir, const void* p)
{
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    // The hex is spelled out because the look of "%p" differs between C libraries; null gives
    // "0x0". Only alignment and width are passed on: a precision would make pad cut digits off the
    // address.
    pad(out, std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0), Directive{dir.left, false, false, false, false,
                                                                               dir.width, -1, Directive::Length::None, 0});
}

// "%@" accepts any kind, so there is no mismatch marker here. Width and precision apply to the
// finished description, and a string Value prints its bare text.
void appendObjectText(std::string& out, const Directive& dir, const FormatArg& arg)
{
    switch (arg.kind()) {
    case FormatArg::Kind::Object:
        if (!arg.object())
            pad(out, "(null)", dir);
        else
            pad(out, arg.object()->description(), dir);
        return;
    case FormatArg::Kind::Value:
        if (auto* s = arg.value().ifString())
            pad(out, *s, dir);
        else
            pad(out, arg.value().description(), dir);
        return;
    case FormatArg::Kind::Text: pad(out, arg.isNullText() ? std::string_view("(null)") : arg.text(), dir); return;
    case FormatArg::Kind::Signed: pad(out, std::to_string(static_cast<int64_t>(arg.integer().bits)), dir); return;
    case FormatArg::Kind::Unsigned: pad(out, std::to_string(arg.integer().bits), dir); return;
    case FormatArg::Kind::Real: pad(out, Value(arg.real()).description(), dir); return;
    case FormatArg::Kind::Char: {
        char c = static_cast<char>(arg.integer().bits);
        pad(out, std::string_view(&c, 1), dir);
        return;
    }
    case FormatArg::Kind::Date: pad(out, arg.date().description(), dir); return;
    case FormatArg::Kind::Pointer: appendPointer(out, dir, arg.pointer()); return;
    }
}

void render(std::string& out, const Directive& dir, const FormatArg& arg)
{
    const char c = dir.conversion;
    switch (c) {
    case 'd':
    case 'i': {
        uint64_t bits;
        unsigned width;
        bool isSigned;
        if (!integerOf(arg, bits, width, isSigned))
            return marker(out, c, arg.kindName());
        // The value is first read at its own width, then narrowed by "hh" or "h": 70000 under
        // "%hd" keeps its low 16 bits and prints 4464. The other lengths change nothing, as the
        // argument already knows its size.
        int64_t v = signExtend(bits, width);
        if (dir.length == Directive::Length::Char)
            v = static_cast<int8_t>(v);
        else if (dir.length == Directive::Length::Short)
            v = static_cast<int16_t>(v);
        return printNumber(out, dir, c, "ll", static_cast<long long>(v));
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        uint64_t bits;
        unsigned width;
        bool isSigned;
        if (!integerOf(arg, bits, width, isSigned))
            return marker(out, c, arg.kindName());
        uint64_t v = maskToWidth(bits, width);
        if (dir.length == Directive::Length::Char)
            v &= 0xFF;
        else if (dir.length == Directive::Length::Short)
            v &= 0xFFFF;
        return printNumber(out, dir, c, "ll", static_cast<unsigned long long>(v));
    }
    case 'c': {
        uint64_t bits;
        unsigned width;
        bool isSigned;
        if (!integerOf(arg, bits, width, isSigned))
            return marker(out, c, arg.kindName());
        std::string one;
        // "%lc" takes the integer as a code point and may append up to four bytes; plain "%c"
        // takes the low byte alone.
        if (dir.length == Directive::Length::Long)
            appendUtf8(one, static_cast<uint32_t>(bits));
        else
            one += static_cast<char>(bits & 0xFF);
        Directive plain = dir;
        // Precision has no meaning for a character, and pad would apply it: "%.0c" would print
        // nothing.
        plain.precision = -1;
        return pad(out, one, plain);
    }
    case 's':
        if (arg.kind() == FormatArg::Kind::Text)
            return pad(out, arg.isNullText() ? std::string_view("(null)") : arg.text(), dir);
        if (arg.kind() == FormatArg::Kind::Value && arg.value().isString())
            return pad(out, *arg.value().ifString(), dir);
        return marker(out, c, arg.kindName());
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        double v;
        if (!realOf(arg, v))
            return marker(out, c, arg.kindName());
        return printNumber(out, dir, c, "", v);
    }
    case 'p':
        if (arg.kind() == FormatArg::Kind::Pointer)
            return appendPointer(out, dir, arg.pointer());
        if (arg.kind() == FormatArg::Kind::Object)
            return appendPointer(out, dir, arg.object());
        return marker(out, c, arg.kindName());
    case '@': return appendObjectText(out, dir, arg);
    }
    marker(out, c, "UNKNOWN");
}

// These letters must match the cases in render. One listed only here would use up an argument and
// print UNKNOWN; one added only in render would never be reached. The test for 0 is needed because
// strchr also finds the string's terminator.
bool isConversion(char c) { return std::strchr("diuoxXcsfFeEgGaAp@", c) != nullptr && c != 0; }

}

void formatArgsAppend(std::string& out, std::string_view f, const FormatArg* args, size_t count)
{
    size_t next = 0;   // the next sequential argument
    size_t i = 0;
    // Bounds check for sequential and positional access alike. With a count of 0 args may be null,
    // and it isn't touched.
    auto take = [&](size_t index) -> const FormatArg* { return index < count ? &args[index] : nullptr; };
    while (i < f.size()) {
        size_t pct = f.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(f.substr(i));
            return;
        }
        out.append(f.substr(i, pct - i));
        i = pct + 1;
        if (i >= f.size()) {
            marker(out, 0, "NOVERB");
            return;
        }
        // Only a second percent sign right after the first is an escape. In "%5%" it is read as
        // the conversion and gives an UNKNOWN marker.
        if (f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Directive dir;
        std::optional<size_t> position;
        // "n$" selects the argument by position (1-based).
        {
            // Looks ahead on a copy of i, because digits here may also be flags and width. In
            // "%05d" the 05 isn't followed by "$", so i stays put and the flag loop sees the zero.
            size_t j = i;
            int n = 0;
            if (j < f.size() && isDigit(f[j]) && readNumber(f, j, n) && j < f.size() && f[j] == '$' && n > 0) {
                position = static_cast<size_t>(n - 1);
                i = j + 1;
            }
        }
        for (; i < f.size(); ++i) {
            char c = f[i];
            if (c == '-')
                dir.left = true;
            else if (c == '+')
                dir.plus = true;
            else if (c == ' ')
                dir.space = true;
            else if (c == '#')
                dir.alternate = true;
            else if (c == '0')
                dir.zero = true;
            else
                break;
        }
        bool bad = false;
        // A "*" width or precision takes an integer argument ("*n$" by position).
        auto starArgument = [&](int& into) {
            // Enters with i on the "*". A positional star leaves next alone; a plain one consumes
            // an argument before the conversion takes its own, so "%*d" with 4 and 7 pads 7 to
            // width 4.
            ++i;
            size_t index = next;
            size_t j = i;
            int n = 0;
            if (j < f.size() && isDigit(f[j]) && readNumber(f, j, n) && j < f.size() && f[j] == '$' && n > 0) {
                index = static_cast<size_t>(n - 1);
                i = j + 1;
            } else {
                ++next;
            }
            const FormatArg* a = take(index);
            uint64_t bits;
            unsigned width;
            bool isSigned;
            if (!a || !integerOf(*a, bits, width, isSigned)) {
                bad = true;
                return;
            }
            int64_t v = isSigned ? signExtend(bits, width) : static_cast<int64_t>(maskToWidth(bits, width));
            // The cap holds for widths from arguments too. It also makes the cast to int and the
            // later negation of the width fit.
            if (v > kMaxWidth || v < -kMaxWidth) {
                bad = true;
                return;
            }
            into = static_cast<int>(v);
        };
        if (i < f.size() && f[i] == '*') {
            starArgument(dir.width);
            // As in printf, a negative "*" width means left alignment: -5 acts like "%-5d".
            if (dir.width < 0 && !bad) {
                dir.left = true;
                dir.width = -dir.width;
            }
        } else if (i < f.size() && isDigit(f[i]) && !readNumber(f, i, dir.width)) {
            bad = true;
        }
        if (!bad && i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*') {
                starArgument(dir.precision);
                if (dir.precision < 0)
                    dir.precision = -1;
            } else {
                // A dot with no digits means precision 0, so the default of -1 has to be replaced
                // before reading.
                dir.precision = 0;
                if (!readNumber(f, i, dir.precision))
                    bad = true;
            }
        }
        if (bad) {
            // Skip the rest of this conversion so the text after it still prints.
            while (i < f.size() && !isConversion(f[i]) && f[i] != '%')
                ++i;
            char c = i < f.size() && isConversion(f[i]) ? f[i++] : 0;
            // The refused conversion still uses up its own argument: in "%*d" with "wide" and 3,
            // the 3 is passed over and not printed by a later directive.
            if (c && !position)
                ++next;
            marker(out, c, "BADWIDTH");
            continue;
        }
        while (i < f.size()) {
            char c = f[i];
            if (c == 'h') {
                // A second "h" turns Short into Char, and likewise a second "l" turns Long into
                // LongLong. render looks at Char, Short and Long only.
                dir.length = dir.length == Directive::Length::Short ? Directive::Length::Char : Directive::Length::Short;
            } else if (c == 'l') {
                dir.length = dir.length == Directive::Length::Long ? Directive::Length::LongLong : Directive::Length::Long;
            } else if (c == 'q') {
                dir.length = Directive::Length::LongLong;
            } else if (c == 'z') {
                dir.length = Directive::Length::Size;
            } else if (c == 'j') {
                dir.length = Directive::Length::Max;
            } else if (c == 't') {
                dir.length = Directive::Length::PtrDiff;
            } else if (c == 'L') {
                dir.length = Directive::Length::LongDouble;
            } else {
                break;
            }
            ++i;
        }
        if (i >= f.size()) {
            marker(out, 0, "NOVERB");
            return;
        }
        dir.conversion = f[i++];
        // An unknown letter consumes no argument: "%y %d" with 1 prints "%!y(UNKNOWN) 1".
        if (!isConversion(dir.conversion)) {
            marker(out, dir.conversion, "UNKNOWN");
            continue;
        }
        // A positional directive doesn't move next, so sequential ones continue where the last
        // sequential one stopped.
        size_t index = position ? *position : next++;
        const FormatArg* arg = take(index);
        if (!arg) {
            marker(out, dir.conversion, "MISSING");
            continue;
        }
        render(out, dir, *arg);
    }
}

std::string formatArgs(std::string_view format, const FormatArg* args, size_t count)
{
    std::string out;
    // A guess that saves reallocations; longer output just makes the string grow.
    out.reserve(format.size() + 16 * count);
    formatArgsAppend(out, format, args, count);
    return out;
}

}
