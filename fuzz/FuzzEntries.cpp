#include "fuzz/FuzzEntries.h"

#include <gif_lib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "app/settings/RegistryFile.h"
#include "base/Error.h"
#include "capture/webextension/GenericHidingTable.h"
#include "cli/grab/CookieFile.h"
#include "cli/grab/FileNameTemplate.h"
#include "cli/grab/ServerAccess.h"
#include "fuzz/FuzzInput.h"
#include "image/OutputStream.h"
#include "image/PageTextJson.h"
#include "image/readers/ImageReaders.h"
#include "output/AddressList.h"
#include "output/HeaderText.h"
#include "writers/gif/GifWriter.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt::fuzz {
namespace {

// A broken promise of the code under test: libFuzzer and the runner see a crash.
#define FUZZ_REQUIRE(condition) RequireThat(condition, #condition, __LINE__)
void RequireThat(bool condition, const char* text, int line) {
    if (!condition) {
        std::fprintf(stderr, "FuzzEntries.cpp:%d: broken promise: %s\n", line, text);
        std::abort();
    }
}

// A file in memory with a path, for the entry points that take file names.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
        FUZZ_REQUIRE(fd_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& Path() const { return path_; }
    void Fill(const void* data, std::size_t size) {
        FUZZ_REQUIRE(::ftruncate(fd_, 0) == 0);
        FUZZ_REQUIRE(size == 0 || ::pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size));
    }
    std::string Contents() const {
        std::string contents(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
        FUZZ_REQUIRE(::pread(fd_, contents.data(), contents.size(), 0) ==
                     static_cast<ssize_t>(contents.size()));
        return contents;
    }

private:
    int fd_;
    std::string path_;
};

// The reader behind ReadImageFile for files that start with magic; the input is
// given that start when it lacks it, so the fuzzer spends its time inside.
int ReadImage(const std::uint8_t* data, std::size_t size, const std::string& magic) {
    static MemoryFile file("fuzz-image");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, magic.size(), magic) != 0) {
        bytes.insert(0, magic);
    }
    file.Fill(bytes.data(), bytes.size());
    try {
        const RasterImage image = ReadImageFile(file.Path());
        FUZZ_REQUIRE(image.Width() > 0 && image.Height() > 0);
        // Every pixel is there to be read.
        unsigned sum = 0;
        for (int y = 0; y < image.Height(); ++y) {
            sum += image.Row(y)[image.RowBytes() - 1];
        }
        (void)sum;
    } catch (const Error& error) {
        FUZZ_REQUIRE(std::strlen(error.what()) > 0);
    }
    return 0;
}

RasterImage SmallImage(FuzzInput& input, int maxSide) {
    const int width = input.Between(1, maxSide);
    const int height = input.Between(1, maxSide);
    RasterImage image(width, height);
    // A few colours or many, as the input says.
    const int palette = input.Between(1, 300);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t seed = input.Byte();
            const int colour = (seed * 131 + x * 7 + y * 13) % palette;
            image.SetPixel(x, y, static_cast<std::uint8_t>(colour * 37),
                           static_cast<std::uint8_t>(colour * 11),
                           static_cast<std::uint8_t>(colour * 5 + seed));
        }
    }
    return image;
}

struct MemorySource {
    const std::vector<std::uint8_t>* Bytes;
    std::size_t At = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int count) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t left = source->Bytes->size() - source->At;
    const std::size_t taken = std::min(left, static_cast<std::size_t>(count));
    std::memcpy(into, source->Bytes->data() + source->At, taken);
    source->At += taken;
    return static_cast<int>(taken);
}

// True when giflib decodes the whole file: one image of width x height whose every
// index is in the global colour table, and the trailer.
bool DecodesAtItsSize(const std::vector<std::uint8_t>& file, int width, int height) {
    MemorySource source{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (gif == nullptr) {
        return false;
    }
    const int colours = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
    int images = 0;
    bool sound = true;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (sound && record != TERMINATE_RECORD_TYPE) {
        sound = DGifGetRecordType(gif, &record) == GIF_OK;
        if (sound && record == IMAGE_DESC_RECORD_TYPE) {
            sound =
                DGifGetImageDesc(gif) == GIF_OK && gif->Image.Width == width && gif->Image.Height == height;
            std::vector<GifPixelType> line(static_cast<std::size_t>(width));
            for (int y = 0; sound && y < height; ++y) {
                sound = DGifGetLine(gif, line.data(), width) == GIF_OK;
                for (const GifPixelType index : line) {
                    sound = sound && index < colours;
                }
            }
            ++images;
        } else if (sound && record == EXTENSION_RECORD_TYPE) {
            int label = 0;
            GifByteType* block = nullptr;
            sound = DGifGetExtension(gif, &label, &block) == GIF_OK;
            while (sound && block != nullptr) {
                sound = DGifGetExtensionNext(gif, &block) == GIF_OK;
            }
        }
    }
    DGifCloseFile(gif, &error);
    return sound && images == 1;
}

}  // namespace

int SettingsStore(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<RegistryFile> file = ParseRegistryFile(bytes);
    if (file) {
        // What the store writes, it reads back.
        const std::optional<RegistryFile> again = ParseRegistryFile(SerializeRegistryFile(*file));
        FUZZ_REQUIRE(again.has_value());
        FUZZ_REQUIRE(again->Keys.size() == file->Keys.size());
    }
    return 0;
}

int AddressList(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = ParseAddressList(text);
    FUZZ_REQUIRE(!lines.empty());
    for (const std::string& line : lines) {
        FUZZ_REQUIRE(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
        FUZZ_REQUIRE(line.find('\x1a') == std::string::npos);
        ReasonNotAnAddress(line);
        // A log line is UTF-8 without control characters and short, whatever the line.
        const std::string shown = AddressForLog(line);
        const std::optional<std::string> reason = ReasonNotAnAddress(shown);
        FUZZ_REQUIRE(!reason || reason->find("script") != std::string::npos);
        FUZZ_REQUIRE(shown.size() <= 4 * MaxLoggedCharacters + 3);
    }
    return 0;
}

int PngReader(const std::uint8_t* data, std::size_t size) {
    return ReadImage(data, size, std::string("\x89PNG\r\n\x1a\n", 8));
}
int PpmReader(const std::uint8_t* data, std::size_t size) { return ReadImage(data, size, "P6"); }
int BmpReader(const std::uint8_t* data, std::size_t size) { return ReadImage(data, size, "BM"); }

int HeaderTemplate(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string headerTemplate = input.Text();
    const HeaderValues values{input.Text(), input.Text(), input.Text(), input.Rest()};
    const std::string text = ExpandHeaderTemplate(headerTemplate, values);
    if (headerTemplate.find('[') == std::string::npos) {
        FUZZ_REQUIRE(text == headerTemplate);  // nothing to replace
    }
    return 0;
}

int PageTextJson(const std::uint8_t* data, std::size_t size) {
    PageText text;
    try {
        text = ParsePageTextJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Error&) {
        return 0;  // unreadable text is refused, as it should be
    }
    FUZZ_REQUIRE(text.Words.size() <= MaxPageWords);
    const auto placeable = [](const TextBox& box) {
        return std::isfinite(box.Left) && std::isfinite(box.Top) && box.Width >= 0 && box.Height >= 0 &&
               std::isfinite(box.Width) && std::isfinite(box.Height);
    };
    for (const PageWord& word : text.Words) {
        FUZZ_REQUIRE(!word.Text.empty() && placeable(word.Box));
    }
    for (const PageLink& link : text.Links) {
        FUZZ_REQUIRE(!link.Boxes.empty() && (link.TargetRow.has_value() != !link.Uri.empty()));
        for (const TextBox& box : link.Boxes) {
            FUZZ_REQUIRE(placeable(box));
        }
    }
    for (const PageHeading& heading : text.Headings) {
        FUZZ_REQUIRE(heading.Level >= 1 && heading.Level <= 3 && std::isfinite(heading.Row));
    }
    return 0;
}

int GifWriter(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    ImageIoParams params;
    params.GifInterlaced = input.Flag();
    params.GifTransparent = input.Flag();
    params.GifTransparentColor = RgbColour(input.Byte(), input.Byte(), input.Byte());
    params.GifBackground = RgbColour(input.Byte(), input.Byte(), input.Byte());
    params.GifDisposal = static_cast<std::uint8_t>(input.Between(0, 7));
    params.GifDelayTime = input.Between(0, 65535);
    // Mostly the depth the program writes; now and then one the writer may refuse.
    params.BitsPerSample = static_cast<std::uint8_t>(input.Flag() ? 8 : input.Between(1, 8));
    params.GifVersion = input.Flag() ? "GIF87a" : "GIF89a";
    if (input.Flag()) {
        params.GifComments.push_back(input.Text());
    }
    const RasterImage image = SmallImage(input, 48);

    MemoryOutputStream stream;
    try {
        WriteGif(stream, image, params);
    } catch (const Error& error) {
        // A refusal in words (a depth the reduction cannot give) writes nothing.
        FUZZ_REQUIRE(std::strlen(error.what()) > 0 && stream.Bytes().empty());
        return 0;
    }

    // giflib reads back what was written, record by record (its DGifSlurp reads one
    // block too many after the empty comment extension every file ends with).
    FUZZ_REQUIRE(DecodesAtItsSize(stream.Bytes(), image.Width(), image.Height()));
    return 0;
}

// Words, links and headings from the input, on the picture, across it or off it.
PageText FuzzedPageText(FuzzInput& input) {
    PageText text;
    text.Title = input.Text();
    const auto box = [&input] {
        return TextBox{input.Between(-20, 100) / 2.0, input.Between(-20, 100) / 2.0,
                       input.Between(-4, 60) / 2.0, input.Between(-4, 60) / 2.0};
    };
    for (int i = input.Between(0, 6); i > 0; --i) {
        PageWord word;
        word.Text = input.Text();
        word.Box = box();
        word.RightToLeft = input.Flag();
        text.Words.push_back(std::move(word));
    }
    for (int i = input.Between(0, 3); i > 0; --i) {
        PageLink link;
        link.Boxes = {box(), box()};
        if (input.Flag()) {
            link.Uri = input.Text();
        } else {
            link.TargetRow = input.Between(-50, 150) / 2.0;
        }
        text.Links.push_back(std::move(link));
    }
    for (int i = input.Between(0, 4); i > 0; --i) {
        PageHeading heading;
        heading.Level = input.Between(-1, 5);
        heading.Text = input.Text();
        heading.Row = input.Between(-50, 150) / 2.0;
        text.Headings.push_back(std::move(heading));
    }
    return text;
}

int PdfWriter(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file("fuzz-pdf");
    FuzzInput input(data, size);
    std::unique_ptr<PdfDocument> document = CreatePdfDocument(file.Path());
    ImageIoParams params;
    const int pages = input.Between(0, 3);
    bool outlined = false;
    for (int page = 0; page < pages; ++page) {
        params.PdfCompression = static_cast<PdfCompression>(input.Between(0, 6));
        params.JpegQuality = static_cast<std::uint8_t>(input.Between(1, 100));
        params.PdfPaperWidth = input.Between(-10, 20000);
        params.PdfPaperHeight = input.Between(-10, 20000);
        const RasterImage image = SmallImage(input, 40);
        params.PdfContinueLongPages = input.Flag();
        std::optional<PageText> text;
        if (input.Flag()) {
            text = FuzzedPageText(input);
        }
        try {
            AddPdfPage(*document, image, params, text ? &*text : nullptr);
            outlined = outlined || text.has_value();
        } catch (const Error&) {
            // LZW is refused; the document keeps its earlier pages.
        }
    }
    params.PdfTitle = input.Text();
    params.PdfAuthor = input.Text();
    params.PdfCreator = input.Text();
    params.PdfProducer = input.Rest();
    ClosePdfDocument(document, params);
    FUZZ_REQUIRE(document == nullptr);
    const std::string written = file.Contents();
    FUZZ_REQUIRE(written.rfind("%PDF-", 0) == 0);
    FUZZ_REQUIRE(written.find("%%EOF", written.size() < 8 ? 0 : written.size() - 8) != std::string::npos);
    // Every page added with its text is an entry of the outline, which the catalog
    // (object 1, the first after the header, holding no text of the input) names.
    const std::size_t catalog = written.find("\n1 0 obj\n");
    const std::size_t catalogEnd = written.find("endobj", catalog);
    FUZZ_REQUIRE(catalog != std::string::npos && catalogEnd != std::string::npos);
    FUZZ_REQUIRE(outlined ==
                 (written.substr(catalog, catalogEnd - catalog).find("/Outlines") != std::string::npos));
    return 0;
}

int CookieFile(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CookieEntry> cookies;
    try {
        cookies = ParseCookieText(text);
    } catch (const Error&) {
        return 0;  // a line it cannot read, named
    }
    // Every cookie came from one line of seven fields: none holds a tab or a line break.
    for (const CookieEntry& cookie : cookies) {
        for (const std::string* field : {&cookie.Domain, &cookie.Path, &cookie.Name, &cookie.Value}) {
            FUZZ_REQUIRE(field->find_first_of("\t\n") == std::string::npos);
        }
    }
    return 0;
}

int ServerSecrets(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The options' own values, as a command line gives them.
    for (int i = 0; i < 2; ++i) {
        try {
            const HttpHeader header = ParseHttpHeader(input.Text());
            FUZZ_REQUIRE(header.Name.find_first_of("\r\n:") == std::string::npos);
            FUZZ_REQUIRE(header.Value.find_first_of("\r\n") == std::string::npos);
        } catch (const Error&) {
        }
    }
    // What the worker reads from its channel: anything it takes comes back the same
    // way it went.
    quoralt::ServerSecrets secrets;
    try {
        secrets = DecodeSecrets(input.Rest());
    } catch (const Error&) {
        return 0;
    }
    const quoralt::ServerSecrets again = DecodeSecrets(EncodeSecrets(secrets));
    FUZZ_REQUIRE(again.Headers.size() == secrets.Headers.size());
    FUZZ_REQUIRE(again.Authentication.has_value() == secrets.Authentication.has_value());
    return 0;
}

int FileNameTemplate(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string text = input.Text();
    FileNameValues values = AddressFields(input.Text());
    values.Number = static_cast<std::size_t>(input.Between(0, 65535));
    values.Date = input.Text();
    values.Time = input.Text();
    values.Title = input.Rest();
    std::optional<quoralt::FileNameTemplate> names;
    try {
        names.emplace(text);
    } catch (const Error&) {
        return 0;
    }
    const std::string name = names->Expand(values);
    // One entry of the folder, whatever the page or the list held.
    FUZZ_REQUIRE(!name.empty() && name.size() <= LongestFileNameStem);
    FUZZ_REQUIRE(name[0] != '.');
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        FUZZ_REQUIRE(c != '/' && c != '\\' && u >= 0x20 && u != 0x7F);
    }
    FUZZ_REQUIRE(SafeFileName(name) == name);
    // --skip-existing looks for the name before the page's title and time are known.
    if (names->KnownBeforeLoading()) {
        FileNameValues later = values;
        later.Title = "a title / that differs";
        later.Date = "1999-01-01";
        later.Time = "00-00-00";
        FUZZ_REQUIRE(names->Expand(later) == name);
    }
    return 0;
}

int HidingTable(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::string address = input.Text();
    const std::string names = input.Text();
    const GenericHidingTable table(input.Rest());
    const bool off = table.OffFor(address);
    const std::string selectors = table.SelectorsFor(names, address);
    // What a page's script gets back: whole selectors, one a line, and the same again.
    FUZZ_REQUIRE(selectors.empty() || (selectors.front() != '\n' && selectors.back() != '\n'));
    FUZZ_REQUIRE(table.SelectorsFor(names, address) == selectors && table.OffFor(address) == off);
    FUZZ_REQUIRE(table.SelectorsFor("", address).empty());
    // A document's markup gives the selectors of the names it holds.
    FUZZ_REQUIRE(table.SelectorsForMarkup(names, address) ==
                 table.SelectorsFor(NamesInMarkup(names), address));
    const std::string found = NamesInMarkup(names);
    FUZZ_REQUIRE(found.empty() ||
                 (found.front() != ' ' && found.back() != ' ' && found.find("  ") == found.npos));
    return 0;
}

const std::vector<NamedEntry>& Entries() {
    static const std::vector<NamedEntry> entries{
        {"settings_store", SettingsStore},
        {"address_list", AddressList},
        {"png_reader", PngReader},
        {"ppm_reader", PpmReader},
        {"bmp_reader", BmpReader},
        {"header_template", HeaderTemplate},
        {"gif_writer", GifWriter},
        {"pdf_writer", PdfWriter},
        {"cookie_file", CookieFile},
        {"server_secrets", ServerSecrets},
        {"file_name_template", FileNameTemplate},
        {"page_text", PageTextJson},
        {"hiding_table", HidingTable},
    };
    return entries;
}

}  // namespace quoralt::fuzz
