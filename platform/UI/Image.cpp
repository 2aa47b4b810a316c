/*
 * Holds pixels as premultiplied 32-bit ARGB words and loads, saves, tints, crops and hashes them.
 * Loading narrows step by step: named() picks a file and a scale, fromFile() reads it,
 * fromPNGData() checks the header and has cairo decode it. Operations that change an image return
 * a new one and leave the original as it was. The constructors make the pixel count equal width
 * times height, and the indexing elsewhere relies on that.
 */
#include <UI/GraphicsContext.h>
#include <UI/Image.h>
#include <UI/Screen.h>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ui {

namespace {
// Read position over bytes owned by the caller, which must stay valid until decoding is done.
struct ReadState {
    const uint8_t* bytes;
    size_t size;
    size_t offset;
};

cairo_status_t readChunk(void* closure, unsigned char* out, unsigned int length)
{
    auto* s = static_cast<ReadState*>(closure);
    // The offset never passes the size, so the subtraction cannot wrap. A request for more than is
    // left fails as a whole: with 10 bytes left, asking for 20 copies nothing.
    if (s->size - s->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, s->bytes + s->offset, length);
    s->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Reads a big-endian number, as PNG stores them: bytes 0, 0, 1, 0 give 256. Widening before the
// shift keeps a high first byte out of the sign bit of an int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void fail(core::ErrorPtr* error, int64_t code, const std::string& text)
{
    if (error)
        *error = core::Error::create("ui.image", code, text);
}

double scaleFromName(const std::string& stem)
{
    for (int s : {3, 2})
        if (stem.size() > 3 && stem.ends_with("@" + std::to_string(s) + "x"))
            return s;
    return 1;
}
}

Image::Image(int w, int h, double scale)
    : m_width(std::max(0, w)), m_height(std::max(0, h)), m_scale(scale > 0 ? scale : 1),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0)
{
}

Image::Image(int w, int h, double scale, std::vector<uint32_t> pixels)
    : m_width(std::max(0, w)), m_height(std::max(0, h)), m_scale(scale > 0 ? scale : 1), m_pixels(std::move(pixels))
{
    // Missing pixels are filled with transparent ones and surplus ones dropped, whatever the
    // caller passed.
    m_pixels.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
}

// Returns straight colour and a transparent pixel outside the image. Undoing the premultiplication
// rounds to nearest: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
Pixel Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    uint32_t v = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    uint8_t a = v >> 24;
    auto un = [a](uint32_t c) -> uint8_t { return a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
    return {un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), a};
}

std::shared_ptr<Image> Image::fromPNGData(const uint8_t* bytes, size_t size, double scale, core::ErrorPtr* error)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Check the header ourselves first, so that no oversized or malformed image reaches the decoder.
    if (!bytes || size < 33 || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        fail(error, 1, "not a PNG image");
        return nullptr;
    }
    // The IHDR data follows the 8-byte signature, a 4-byte length and the 4-byte chunk name, so
    // the width is at 16 and the height at 20.
    uint32_t w = be32(bytes + 16), h = be32(bytes + 20);
    if (w == 0 || h == 0 || w > kMaxPixelDimension || h > kMaxPixelDimension) {
        fail(error, 2, "PNG image size out of range");
        return nullptr;
    }
    ReadState state{bytes, size, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readChunk, &state);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // cairo reports failure through a surface in an error state, not through null, so it has
        // to be released here too.
        cairo_surface_destroy(surface);
        fail(error, 3, "PNG image could not be decoded");
        return nullptr;
    }
    auto image = GraphicsContext::imageFromSurface(surface, scale > 0 ? scale : 1);
    cairo_surface_destroy(surface);
    if (!image)
        fail(error, 3, "PNG image could not be decoded");
    return image;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale)
{
    std::ifstream in(path, std::ios_base::binary);
    if (!in)
        return nullptr;
    in.seekg(0, std::ios_base::end);
    auto length = in.tellg();
    // Refuses files over 64 MiB before allocating memory for them. A failed tellg() gives -1 and
    // is caught as well.
    if (length <= 0 || length > (64 << 20))
        return nullptr;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        return nullptr;
    // Zero or a negative scale asks for the scale to be taken from the file name.
    if (scale <= 0)
        scale = scaleFromName(std::filesystem::path(path).stem().string());
    return fromPNGData(bytes.data(), bytes.size(), scale);
}

std::shared_ptr<Image> Image::named(const std::string& name, const std::string& folder)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return nullptr;   // a resource name never leaves its folder
    namespace fs = std::filesystem;
    std::string stem = name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    if (scaleFromName(stem) > 1) {
        // An explicit variant: that file only.
        return fromFile((fs::path(folder) / (stem + ".png")).string());
    }
    double want = Screen::mainScreen()->scale();
    // Tries the screen's own scale first, then from large to small: on a 2x screen 2, 3, 2, 1,
    // where the second 2 merely repeats a miss. A file that exists but does not load is passed
    // over for the next.
    std::vector<int> order = {int(std::lround(want)), 3, 2, 1};
    for (int s : order) {
        std::string file = s == 1 ? stem + ".png" : stem + "@" + std::to_string(s) + "x.png";
        auto path = fs::path(folder) / file;
        std::error_code ec;
        if (fs::is_regular_file(path, ec))
            if (auto image = fromFile(path.string(), s))
                return image;
    }
    return nullptr;
}

std::shared_ptr<Image> Image::imageWithRenderingMode(ImageRenderingMode mode) const
{
    auto copy = std::make_shared<Image>(*this);
    copy->m_renderingMode = mode;
    return copy;
}

std::shared_ptr<Image> Image::tinted(const Color& color) const
{
    // Premultiplied colour times each pixel's alpha.
    std::vector<uint32_t> out(m_pixels.size());
    double ca = std::clamp(color.alpha, 0.0, 1.0);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        // The image's own colours are ignored. A pixel with alpha 128 tinted with red at alpha 0.5
        // gets alpha 64 and, premultiplied, red 64.
        double a = (m_pixels[i] >> 24) / 255.0 * ca;
        auto c = [a](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255)); };
        out[i] = static_cast<uint32_t>(std::lround(a * 255)) << 24 | c(color.red) << 16 | c(color.green) << 8 |
                 c(color.blue);
    }
    auto image = std::make_shared<Image>(m_width, m_height, m_scale, std::move(out));
    image->m_renderingMode = ImageRenderingMode::AlwaysOriginal;
    return image;
}

std::shared_ptr<Image> Image::cropped(int x, int y, int width, int height) const
{
    // Cuts the rectangle to the image: x = -10 with width 30 leaves columns 0 to 19. The 64-bit
    // sums keep x + width from overflowing, and null is returned when nothing is left.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, m_width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, m_height);
    if (right <= left || bottom <= top)
        return nullptr;
    const auto w = static_cast<int>(right - left);
    const auto h = static_cast<int>(bottom - top);
    std::vector<uint32_t> out;
    out.reserve(static_cast<size_t>(w) * h);
    for (int64_t row = top; row < bottom; ++row) {
        auto first = m_pixels.begin() + static_cast<ptrdiff_t>(row * m_width + left);
        out.insert(out.end(), first, first + w);
    }
    auto image = std::make_shared<Image>(w, h, 1.0, std::move(out));
    image->m_renderingMode = m_renderingMode;
    return image;
}

std::vector<uint8_t> Image::pngData() const
{
    std::vector<uint8_t> out;
    if (m_width == 0 || m_height == 0)
        return out;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(m_pixels.data())), CAIRO_FORMAT_ARGB32, m_width,
        m_height, m_width * 4);
    // The PNG bytes arrive in pieces, which appendChunk adds to out in order.
    cairo_surface_write_to_png_stream(surface, appendChunk, &out);
    cairo_surface_destroy(surface);
    return out;
}

bool Image::writePNG(const std::string& path) const
{
    auto bytes = pngData();
    // Checked before the file is opened, since opening truncates it; an empty image leaves an
    // existing file untouched.
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios_base::binary | std::ios_base::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

uint64_t Image::contentHash() const
{
    // FNV-1a over the dimensions and pixels.
    uint64_t h = 1469598103934665603ull;
    // Feeds each value in as eight bytes, lowest first, so the result does not depend on the
    // machine's byte order.
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (i * 8)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint64_t>(m_width));
    mix(static_cast<uint64_t>(m_height));
    // Keeps three decimals of the scale, so 1.5 enters as 1500. The rendering mode is left out:
    // images that differ only in that have the same hash.
    mix(static_cast<uint64_t>(m_scale * 1000));
    for (uint32_t p : m_pixels)
        mix(p);
    return h;
}

}
