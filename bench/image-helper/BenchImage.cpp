// quoralt-bench-image [--kind page|text|photo|flat] WIDTH HEIGHT OUTPUT.ppm|OUTPUT.bmp
// Writes a picture that looks like a captured web page. page (the default): white
// background, coloured header, menu and side bands, paragraphs of dark text strokes,
// and a few photo-like gradient blocks. text: lines of smoothed dark strokes of
// varying length on white, with white bands between paragraphs and one photo-like
// block. photo: photo-like gradients with grain, edge to edge. flat: large areas of
// flat colour with thin borders, as an application's layout. Always the same picture
// for the same kind and size.
// For a .bmp output it prints the seconds the BMP writer took for the picture
// already in memory: the writer's own cost, without reading any input.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Error.h"
#include "image/ImageIoParams.h"
#include "image/RasterImage.h"
#include "writers/bmp/BmpWriter.h"

namespace {

using quoralt::RasterImage;

struct Colour {
    std::uint8_t red, green, blue;
};

class Random {
public:
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int Below(int limit) { return static_cast<int>(Next() % static_cast<std::uint32_t>(limit)); }

private:
    std::uint32_t state_ = 20090721u;
};

void FillRect(RasterImage& image, int x0, int y0, int x1, int y1, Colour c) {
    for (int y = std::max(y0, 0); y < std::min(y1, image.Height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, image.Width()); ++x) {
            image.SetPixel(x, y, c.blue, c.green, c.red);
        }
    }
}

// One line of "words": each glyph a few vertical and horizontal strokes.
void TextLine(RasterImage& image, Random& random, int x0, int x1, int baseline, int size, Colour ink) {
    int x = x0;
    while (x < x1 - size * 3) {
        const int letters = 2 + random.Below(8);
        for (int i = 0; i < letters && x < x1 - size; ++i) {
            const int width = size / 2 + random.Below(size / 2 + 1);
            const int ascent = random.Below(4) == 0 ? size : size * 2 / 3;
            FillRect(image, x, baseline - ascent, x + 2, baseline, ink);  // stem
            if (random.Below(2) == 0) {
                FillRect(image, x, baseline - ascent / 2 - 1, x + width, baseline - ascent / 2 + 1, ink);
            }
            if (random.Below(3) == 0) {
                FillRect(image, x + width - 2, baseline - ascent * 2 / 3, x + width, baseline, ink);
            }
            FillRect(image, x, baseline - 2, x + width, baseline, ink);  // foot
            x += width + 2;
        }
        x += size;  // space between words
    }
}

void Gradient(RasterImage& image, int x0, int y0, int x1, int y1, Random& random) {
    const int hue = random.Below(3);
    for (int y = y0; y < std::min(y1, image.Height()); ++y) {
        for (int x = x0; x < std::min(x1, image.Width()); ++x) {
            const auto a = static_cast<std::uint8_t>(255 * (x - x0) / std::max(1, x1 - x0));
            const auto b = static_cast<std::uint8_t>(255 * (y - y0) / std::max(1, y1 - y0));
            const auto n = static_cast<std::uint8_t>(random.Below(24));
            const std::uint8_t c[3] = {a, b, static_cast<std::uint8_t>(128 + n)};
            image.SetPixel(x, y, c[hue], c[(hue + 1) % 3], c[(hue + 2) % 3]);
        }
    }
}

RasterImage MakePage(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    Random random;
    const Colour bands[] = {{32, 64, 128}, {200, 40, 40}, {240, 240, 232}, {40, 150, 90}};
    FillRect(image, 0, 0, width, 90, bands[0]);                  // site header
    FillRect(image, 0, 90, width, 130, bands[1]);                // menu bar
    FillRect(image, 0, 130, width / 5, height - 120, bands[2]);  // side column
    FillRect(image, 0, height - 120, width, height, bands[0]);   // footer
    const Colour ink = {30, 30, 30};
    const Colour link = {20, 60, 200};
    int y = 170;
    while (y < height - 160) {
        const int kind = random.Below(10);
        if (kind == 0) {  // a picture
            const int h = 150 + random.Below(200);
            Gradient(image, width / 5 + 40, y, width - 60, y + h, random);
            y += h + 30;
        } else if (kind == 1) {  // a heading on a coloured band
            FillRect(image, width / 5 + 20, y, width - 40, y + 36, bands[3]);
            TextLine(image, random, width / 5 + 30, width / 2, y + 28, 22, Colour{255, 255, 255});
            y += 60;
        } else {  // a paragraph
            const int lines = 3 + random.Below(8);
            for (int i = 0; i < lines; ++i) {
                TextLine(image, random, width / 5 + 40, width - 60, y + 14, 12,
                         random.Below(8) == 0 ? link : ink);
                TextLine(image, random, 20, width / 5 - 20, y + 14, 10, link);  // side menu entries
                y += 20;
            }
            y += 16;
        }
    }
    return image;
}

// A dark stroke with one row and column of smoothing on each side, as text is drawn:
// the edge pixels take grey levels between ink and white.
void SmoothStroke(RasterImage& image, Random& random, int x0, int y0, int x1, int y1) {
    const auto edge = [&] { return static_cast<std::uint8_t>(90 + random.Below(150)); };
    for (int y = std::max(y0 - 1, 0); y <= std::min(y1, image.Height() - 1); ++y) {
        for (int x = std::max(x0 - 1, 0); x <= std::min(x1, image.Width() - 1); ++x) {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            const std::uint8_t level = inside ? static_cast<std::uint8_t>(20 + random.Below(20)) : edge();
            if (inside || image.Pixel(x, y)[0] == 255) {
                image.SetPixel(x, y, level, level, level);
            }
        }
    }
}

RasterImage MakeTextPage(int width, int height) {
    RasterImage image(width, height);
    image.Fill(255, 255, 255);
    Random random;
    int y = 40;
    bool photoDone = false;
    while (y < height - 40) {
        if (!photoDone && y > height / 3) {
            Gradient(image, 80, y, width - 80, y + 300, random);
            y += 340;
            photoDone = true;
            continue;
        }
        const int lines = 2 + random.Below(12);
        for (int line = 0; line < lines && y < height - 40; ++line) {
            int x = 60;
            const int end = width - 60 - (line == lines - 1 ? random.Below(width / 2) : 0);
            while (x < end - 20) {
                const int word = 2 + random.Below(9);
                for (int i = 0; i < word && x < end - 8; ++i) {
                    const int glyph = 5 + random.Below(5);
                    const int top = y + (random.Below(4) == 0 ? 0 : 4);
                    SmoothStroke(image, random, x, top, x + 1, y + 13);
                    SmoothStroke(image, random, x, y + 12, x + glyph - 1, y + 13);
                    if (random.Below(2) == 0) {
                        SmoothStroke(image, random, x + glyph - 2, y + 6, x + glyph - 1, y + 13);
                    }
                    x += glyph + 2;
                }
                x += 6;
            }
            y += 22;
        }
        y += 30 + random.Below(40);  // the white band between paragraphs
    }
    return image;
}

RasterImage MakePhotoPage(int width, int height) {
    RasterImage image(width, height);
    Random random;
    const int tile = 400;
    for (int y = 0; y < height; y += tile) {
        for (int x = 0; x < width; x += tile) {
            Gradient(image, x, y, std::min(x + tile, width), std::min(y + tile, height), random);
        }
    }
    return image;
}

RasterImage MakeFlatPage(int width, int height) {
    RasterImage image(width, height);
    image.Fill(246, 246, 246);
    Random random;
    const Colour fills[] = {{255, 255, 255}, {30, 60, 120}, {230, 236, 245}, {250, 220, 120}, {60, 160, 90}};
    for (int y = 0; y < height;) {
        const int h = 60 + random.Below(400);
        int x = 0;
        while (x < width) {
            const int w = 100 + random.Below(500);
            const Colour fill = fills[random.Below(5)];
            FillRect(image, x, y, x + w, y + h, Colour{200, 200, 200});  // a border
            FillRect(image, x + 1, y + 1, x + w - 1, y + h - 1, fill);
            x += w + 8;
        }
        y += h + 8;
    }
    return image;
}

RasterImage MakeKind(const std::string& kind, int width, int height) {
    if (kind == "text") {
        return MakeTextPage(width, height);
    }
    if (kind == "photo") {
        return MakePhotoPage(width, height);
    }
    if (kind == "flat") {
        return MakeFlatPage(width, height);
    }
    return MakePage(width, height);
}

// Writes the picture as BMP and prints how long the writer took.
int TimeBmpWriter(const RasterImage& image, const char* path) {
    const auto start = std::chrono::steady_clock::now();
    try {
        quoralt::SaveBmpFile(image, quoralt::ImageIoParams(), path);
    } catch (const quoralt::Error& error) {
        std::fprintf(stderr, "quoralt-bench-image: %s\n", error.what());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f\n", took.count());
    return 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind = "page";
    if (argc == 6 && std::string(argv[1]) == "--kind") {
        kind = argv[2];
        argv += 2;
        argc -= 2;
    }
    const bool knownKind = kind == "page" || kind == "text" || kind == "photo" || kind == "flat";
    if (argc != 4 || !knownKind) {
        std::fprintf(stderr,
                     "usage: quoralt-bench-image [--kind page|text|photo|flat] WIDTH HEIGHT "
                     "OUTPUT.ppm|OUTPUT.bmp\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (width < 200 || height < 400) {
        std::fprintf(stderr, "quoralt-bench-image: the picture must be at least 200 x 400\n");
        return 2;
    }
    const RasterImage image = MakeKind(kind, width, height);
    if (EndsWith(argv[3], ".bmp")) {
        return TimeBmpWriter(image, argv[3]);
    }
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::vector<std::uint8_t> row(image.RowBytes());
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const std::uint8_t* pixels = image.Row(y);
        for (std::size_t i = 0; i < row.size(); i += 3) {
            row[i] = pixels[i + 2];
            row[i + 1] = pixels[i + 1];
            row[i + 2] = pixels[i];
        }
        ok = std::fwrite(row.data(), 1, row.size(), out) == row.size();
    }
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "quoralt-bench-image: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
