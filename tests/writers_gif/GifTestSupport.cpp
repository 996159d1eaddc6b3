/*
 * Supplies the GIF tests with pictures, independent decoders and measurements. The picture makers
 * draw from fixed formulas and a fixed seed, so a size always gives the same pixels.
 * DecodeWithGiflib and DecodeWithImageMagick turn a GIF back into a RasterImage, swapping the
 * red-first order of those tools into the blue-first order of the image; Psnr and CountColors then
 * measure images. DecodeLzw is a separate decoder that also records how the code stream was built.
 * Failures to decode are thrown as runtime_error, which fails the running test.
 */
#include "GifTestSupport.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_set>

namespace quoralt::gif_test {

namespace {

// An xorshift generator. The state must not be zero, since shifts and exclusive ors would keep it
// at zero for ever. The painters share one instance by reference, so an added or removed draw
// changes everything painted after it.
struct Random {
    std::uint32_t state;
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1; n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

// Adding 127 rounds to the nearest level. Coverage 0 returns the ground and 255 the ink exactly;
// ink 51 on ground 255 at coverage 128 gives 39040 / 255 = 153.
std::uint8_t Blend(int ink, int ground, int coverage /*0..255*/) {
    return static_cast<std::uint8_t>((ink * coverage + ground * (255 - coverage) + 127) / 255);
}

// Paints one line of word-like blocks, 12 to 71 pixels wide with gaps of 6 to 9, until fewer than
// 40 columns remain. About one word in seven gets the link colour. The ink is blended with what is
// already in the image, so a background must be painted first.
void PaintText(RasterImage& image, int top, int lineHeight, Random& random) {
    const int width = image.Width();
    int x = 24;
    while (x < width - 40) {
        const int word = 12 + random.Below(60);
        const bool link = random.Below(7) == 0;
        const int inkB = link ? 0xAB : 0x33;
        const int inkG = link ? 0x0D : 0x33;
        const int inkR = link ? 0x1A : 0x33;
        for (int gx = x; gx < std::min(x + word, width - 1); ++gx) {
            // Glyph-like strokes with soft, fractional edges.
            const double phase = std::sin(gx * 0.9 + top * 0.13);
            for (int gy = top + 3; gy < std::min(top + lineHeight - 5, image.Height()); ++gy) {
                const double stroke = std::fabs(std::sin((gy - top) * 0.7 + phase * 2.0));
                // A stroke up to 0.35 leaves the ground untouched and one from 0.9875 gives full
                // ink. Between them lie the many mixed tones that push the picture past 256
                // colours; 0.6, for example, gives coverage 100.
                const int coverage = static_cast<int>(std::clamp((stroke - 0.35) * 400.0, 0.0, 255.0));
                if (coverage == 0) {
                    continue;
                }
                std::uint8_t* p = image.Pixel(gx, gy);
                p[0] = Blend(inkB, p[0], coverage);
                p[1] = Blend(inkG, p[1], coverage);
                p[2] = Blend(inkR, p[2], coverage);
            }
        }
        x += word + 6 + random.Below(4);
    }
}

// Fills a rectangle, clipped at the right and bottom edges, with slow waves plus noise of -4 to 4.
// All three channels of a pixel share one noise value, and each painted pixel costs one draw from
// the generator.
void PaintPhoto(RasterImage& image, int left, int top, int w, int h, Random& random) {
    for (int y = top; y < std::min(top + h, image.Height()); ++y) {
        for (int x = left; x < std::min(left + w, image.Width()); ++x) {
            const double u = (x - left) / 40.0;
            const double v = (y - top) / 30.0;
            const int noise = random.Below(9) - 4;
            const auto channel = [&](double value) {
                return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value) + noise, 0, 255));
            };
            image.SetPixel(x, y, channel(110 + 90 * std::sin(u + v)),
                           channel(140 + 70 * std::cos(u * 0.7 - v)),
                           channel(150 + 80 * std::sin(v * 1.3 + 1.0)));
        }
    }
}

}  // namespace

// Builds a picture like a web page: a gradient banner of up to 64 rows, then lines of text every
// 22 rows, some on a grey panel, with a photo in between.
RasterImage MakeCaptureLikeImage(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    Random random{0x2545F491u};
    const int banner = std::min(64, height);
    for (int y = 0; y < banner; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs from 0 at the left edge to 255 at the right. The lower limit of 1 avoids a
            // division by zero in a picture one pixel wide.
            const int t = x * 255 / std::max(width - 1, 1);
            image.SetPixel(x, y, static_cast<std::uint8_t>(160 + t * 80 / 255),
                           static_cast<std::uint8_t>(60 + y), static_cast<std::uint8_t>(30 + t * 120 / 255));
        }
    }
    for (int top = banner + 16; top < height; top += 22) {
        // Lines start at row 80 and advance by 22, so the first photo falls at row 168, where 168
        // / 22 = 7. Pictures of that height or less have none.
        if ((top / 22) % 29 == 7) {
            PaintPhoto(image, 40 + random.Below(std::max(width / 3, 1)), top, std::min(320, width), 180,
                       random);
            // The loop adds its own 22 as well, so the next line starts 202 rows below the top of
            // the photo and clears its 180 rows.
            top += 180;
            continue;
        }
        if ((top / 22) % 11 == 5) {
            // A light grey panel behind the line, as sidebars and code blocks have.
            for (int y = top; y < std::min(top + 22, height); ++y) {
                for (int x = 16; x < width - 16; ++x) {
                    image.SetPixel(x, y, 0xF4, 0xF2, 0xF0);
                }
            }
        }
        PaintText(image, top, 22, random);
    }
    return image;
}

// Different numbers from 0 to 511 give different colours: red repeats after 256, but green has
// moved by 128 by then. At 512 the sequence starts again.
void DistinctColor(int i, std::uint8_t& blue, std::uint8_t& green, std::uint8_t& red) {
    // Never grey: red and green differ by design.
    red = static_cast<std::uint8_t>(i);
    green = static_cast<std::uint8_t>(255 - i / 2);
    blue = static_cast<std::uint8_t>((i * 37) & 0xFF);
    // Below 256 this happens only for i = 170, where 255 - 85 is also 170; green then becomes 234.
    if (red == green) {
        green = static_cast<std::uint8_t>(green ^ 0x40);
    }
}

// Colour numbers stay within 0 to colorCount - 1, so the picture has at most that many colours; a
// small one may show fewer. None is grey, so even a single colour does not count as a grey
// picture. colorCount must be positive.
RasterImage MakeFewColorImage(int width, int height, int colorCount) {
    RasterImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Wide bands whose start shifts with the row: asymmetric in both axes.
            const int i = ((x / 3) + (y * y) / 5 + (x > width / 3 ? y : 0)) % colorCount;
            std::uint8_t b = 0, g = 0, r = 0;
            DistinctColor(i, b, g, r);
            image.SetPixel(x, y, b, g, r);
        }
    }
    return image;
}

namespace {

// Borrows the bytes, so the vector must outlive the reader.
struct MemoryReader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
};

// The read callback for giflib. At the end of the data it returns fewer bytes than asked, which
// giflib reports as a read error. The position never passes the size, so the subtraction cannot
// wrap.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t available = reader->bytes->size() - reader->position;
    const std::size_t n = std::min(available, static_cast<std::size_t>(count));
    std::memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

[[noreturn]] void GiflibFailure(const char* what, int code) {
    throw std::runtime_error(std::string("giflib: ") + what + ": " + GifErrorString(code));
}

// Gives the picture row for each stored line: 0, 4, 2, 1, 3 for five interlaced rows. It is needed
// because giflib hands out lines in file order without rearranging them.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    for (int y = 0; y < height; y += 8) rows.push_back(y);
    for (int y = 4; y < height; y += 8) rows.push_back(y);
    for (int y = 2; y < height; y += 4) rows.push_back(y);
    for (int y = 1; y < height; y += 2) rows.push_back(y);
    return rows;
}

}  // namespace

DecodedGif DecodeWithGiflib(const std::vector<std::uint8_t>& file) {
    // giflib keeps a pointer to this local reader, which is declared before the closer and so
    // still exists when the file is closed.
    MemoryReader reader{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr) {
        GiflibFailure("open", error);
    }
    // Closes the handle on every way out, including the exceptions thrown below. An error from
    // closing is dropped, because a destructor must not throw.
    struct Closer {
        GifFileType* gif;
        ~Closer() {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    } closer{gif};

    DecodedGif result;
    result.ScreenWidth = gif->SWidth;
    result.ScreenHeight = gif->SHeight;
    result.BackgroundIndex = gif->SBackGroundColor;
    // Only the global colour table is collected, and pixels are looked up in it alone.
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            result.ColorTable.insert(result.ColorTable.end(), {c.Red, c.Green, c.Blue});
        }
    }
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            GiflibFailure("record", gif->Error);
        }
        // Each image record overwrites the previous one, so the result describes the last image,
        // while extensions pile up in file order.
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                GiflibFailure("image descriptor", gif->Error);
            }
            const int width = gif->Image.Width;
            const int height = gif->Image.Height;
            result.Interlaced = gif->Image.Interlace;
            result.Indexes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
            for (const int y : StoredRowOrder(height, result.Interlaced)) {
                if (DGifGetLine(
                        gif,
                        result.Indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                        width) == GIF_ERROR) {
                    GiflibFailure("line", gif->Error);
                }
            }
            result.Pixels = RasterImage(width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::size_t index =
                        result.Indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)];
                    // The table may have fewer than 256 entries, so an index can be valid LZW and
                    // still have no colour.
                    if (3 * index + 2 >= result.ColorTable.size()) {
                        throw std::runtime_error("pixel index outside the colour table");
                    }
                    result.Pixels.SetPixel(x, y, result.ColorTable[3 * index + 2],
                                           result.ColorTable[3 * index + 1], result.ColorTable[3 * index]);
                }
            }
        } else if (record == EXTENSION_RECORD_TYPE) {
            int label = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &label, &block) == GIF_ERROR) {
                GiflibFailure("extension", gif->Error);
            }
            // giflib hands over one sub-block at a time, with its length in the first byte, and
            // null after the last. The bytes are joined without the lengths. An extension without
            // sub-blocks starts with null and is listed with empty data.
            std::vector<std::uint8_t> data;
            while (block != nullptr) {
                data.insert(data.end(), block + 1, block + 1 + block[0]);
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    GiflibFailure("extension block", gif->Error);
                }
            }
            result.Extensions.emplace_back(label, std::move(data));
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return result;
}

// Runs the command through the shell and returns its standard output; error text is included only
// if the command redirects it. The exit code goes to status if given, or -1 if the process was
// ended by a signal.
std::string RunCommand(const std::string& command, int* status) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string output;
    char buffer[65536];
    std::size_t n = 0;
    // Reading by count keeps zero bytes, which raw pixel output contains. The pipe is drained
    // before pclose, as a child facing a full pipe would never finish.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    const int result = ::pclose(pipe);
    if (status != nullptr) {
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    }
    return output;
}

RasterImage DecodeWithImageMagick(const std::string& path) {
    int status = 0;
    // "[0]" picks the first frame, so an animation does not give several sizes. Error text is
    // discarded to keep warnings out of the numbers.
    const std::string size = RunCommand("identify -format '%w %h' '" + path + "[0]' 2>/dev/null", &status);
    int width = 0, height = 0;
    if (status != 0 || std::sscanf(size.c_str(), "%d %d", &width, &height) != 2) {
        throw std::runtime_error("ImageMagick cannot identify " + path);
    }
    // The raw output has no header; -depth 8 fixes one byte per channel whatever depth ImageMagick
    // works in, and the size check below confirms it.
    const std::string rgb = RunCommand("convert '" + path + "[0]' -depth 8 rgb:- 2>/dev/null", &status);
    if (status != 0 || rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        throw std::runtime_error("ImageMagick cannot decode " + path);
    }
    RasterImage image(width, height);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, at += 3) {
            image.SetPixel(x, y, static_cast<std::uint8_t>(rgb[at + 2]),
                           static_cast<std::uint8_t>(rgb[at + 1]), static_cast<std::uint8_t>(rgb[at]));
        }
    }
    return image;
}

// A file that cannot be opened gives an empty vector and no exception, so callers notice it only
// by the missing bytes.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Binary PPM wants red first and rows without padding, hence the swap within each triple.
void WritePpm(const std::string& path, const RasterImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.Width() << ' ' << image.Height() << "\n255\n";
    std::vector<char> row(image.RowBytes());
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (std::size_t i = 0; i < row.size(); i += 3) {
            row[i] = static_cast<char>(p[i + 2]);
            row[i + 1] = static_cast<char>(p[i + 1]);
            row[i + 2] = static_cast<char>(p[i]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

// Takes the mean squared difference over all channel values, not per pixel. If every value is off
// by one the mean is 1 and the result 48.13 dB; equal images give infinity.
double Psnr(const RasterImage& a, const RasterImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        throw std::runtime_error("PSNR of images of different sizes");
    }
    double squares = 0;
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* p = a.Row(y);
        const std::uint8_t* q = b.Row(y);
        for (std::size_t i = 0; i < a.RowBytes(); ++i) {
            const double d = static_cast<double>(p[i]) - q[i];
            squares += d * d;
        }
    }
    const double mean = squares / (static_cast<double>(a.RowBytes()) * a.Height());
    return mean == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mean);
}

int CountColors(const RasterImage& image) {
    std::unordered_set<std::uint32_t> colors;
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* p = image.Row(y);
        for (int x = 0; x < image.Width(); ++x, p += 3) {
            // Packs a pixel into 24 bits, so two pixels share a key only if all three channels are
            // equal.
            colors.insert(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16));
        }
    }
    return static_cast<int>(colors.size());
}

// The process id separates test programs running side by side, and the counter separates paths
// within one. Only a name is made here; the file appears when something writes to it.
TempPath::TempPath(const std::string& suffix) {
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("quoralt-gif-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + suffix))
                .string();
}

// The overload with an error code does not throw if the removal fails, and a file that was never
// created is no error either.
TempPath::~TempPath() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

// Stores only what still fits and returns that count, so a writer meets a short write at a chosen
// byte. With limit 10 and 8 bytes stored, a write of 5 keeps 2 and returns 2, while requested_
// grows by 5.
std::size_t LimitedOutputStream::Write(const void* data, std::size_t count) {
    requested_ += count;
    const std::size_t room = limit_ > bytes_.size() ? limit_ - bytes_.size() : 0;
    const std::size_t n = std::min(room, count);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + n);
    return n;
}

// Works in two stages: the sub-blocks are joined into one byte stream, then codes are read from it
// until the end code. Each code and its width is recorded, clears and the end code included.
LzwTrace DecodeLzw(const std::uint8_t* data, std::size_t size) {
    LzwTrace trace;
    if (size == 0) {
        throw std::runtime_error("no image data");
    }
    trace.CodeSize = data[0];
    std::vector<std::uint8_t> stream;
    std::size_t at = 1;
    while (at < size) {
        const std::size_t length = data[at++];
        if (length == 0) {
            trace.Terminated = true;
            break;
        }
        if (at + length > size) {
            throw std::runtime_error("sub-block runs past the data");
        }
        trace.SubBlockSizes.push_back(length);
        stream.insert(stream.end(), data + at, data + at + length);
        at += length;
    }
    // Counts the code size, the sub-blocks and the terminator; a caller compares it with the size
    // to find trailing bytes.
    trace.BytesUsed = at;

    // For code size 8 the clear code is 256, the end code 257, the first free code 258 and the
    // starting width nine bits.
    const int clear = 1 << trace.CodeSize;
    const int end = clear + 1;
    int width = trace.CodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    int adds = 0;
    // Each table entry is an earlier code plus one index. Plain indexes have prefix -1, which ends
    // the walk in expand.
    std::vector<int> prefix(4096, -1);
    std::vector<std::uint8_t> suffix(4096, 0);
    for (int i = 0; i < clear; ++i) {
        suffix[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    // The walk runs from the last index to the first, so the result is turned around before it is
    // returned.
    auto expand = [&](int code) {
        std::vector<std::uint8_t> out;
        for (int c = code; c >= 0; c = prefix[static_cast<std::size_t>(c)]) {
            out.push_back(suffix[static_cast<std::size_t>(c)]);
        }
        return std::vector<std::uint8_t>(out.rbegin(), out.rend());
    };
    std::size_t bit = 0;
    bool seenFirstClear = false;
    while (true) {
        if (bit + static_cast<std::size_t>(width) > stream.size() * 8) {
            throw std::runtime_error("code stream ends without the end code");
        }
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit) {
            // Codes are packed from the lowest bit up and may cross byte borders, and also
            // sub-block borders, since those were removed above.
            code |= ((stream[bit / 8] >> (bit % 8)) & 1) << k;
        }
        trace.Codes.push_back(code);
        trace.Widths.push_back(width);
        if (code == clear) {
            // The opening clear closes no table, so nothing is recorded for it.
            if (seenFirstClear) {
                trace.TableAdds.push_back(adds);
            }
            seenFirstClear = true;
            adds = 0;
            width = trace.CodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) {
            break;
        }
        std::vector<std::uint8_t> entry;
        // The first code after a clear has no predecessor, so it must be a plain index and adds no
        // entry.
        if (previous < 0) {
            if (code >= clear) {
                throw std::runtime_error("first code is not a pixel");
            }
            entry = expand(code);
        } else {
            // A code equal to next names the entry this very step creates. It can only be the
            // previous string followed by its own first index: in a run of ones, code 258 arrives
            // right after 1 and means 1 1.
            if (code < next && code != clear && code != end) {
                entry = expand(code);
            } else if (code == next) {
                entry = expand(previous);
                entry.push_back(entry.front());
            } else {
                throw std::runtime_error("code beyond the table");
            }
            // A full table takes no more entries, but codes can still be read at 12 bits until a
            // clear comes.
            if (next < 4096) {
                prefix[static_cast<std::size_t>(next)] = previous;
                suffix[static_cast<std::size_t>(next)] = entry.front();
                ++next;
                ++adds;
                // Once code 511 is entered, next is 512 and the following code has ten bits. The
                // width stops at 12, the largest GIF allows.
                if (next == (1 << width) && width < 12) {
                    ++width;
                }
            }
        }
        trace.Indexes.insert(trace.Indexes.end(), entry.begin(), entry.end());
        previous = code;
    }
    return trace;
}

}  // namespace quoralt::gif_test
