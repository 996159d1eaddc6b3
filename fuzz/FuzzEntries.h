#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quoralt::fuzz {

// One input to one reader or writer: the entry points the libFuzzer targets call
// and the regression runner feeds its kept inputs to. Each returns normally for any
// input; a fault shows as a crash or a sanitizer report, a broken promise as abort().
using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct NamedEntry {
    const char* Name;  // also the folder of its corpus and regression inputs
    Entry Run;
};

// Every target: settings_store, address_list, png_reader, ppm_reader, bmp_reader,
// header_template, gif_writer, pdf_writer, cookie_file, server_secrets,
// file_name_template, page_text, hiding_table.
const std::vector<NamedEntry>& Entries();

int SettingsStore(const std::uint8_t* data, std::size_t size);
int AddressList(const std::uint8_t* data, std::size_t size);
int PngReader(const std::uint8_t* data, std::size_t size);
int PpmReader(const std::uint8_t* data, std::size_t size);
int BmpReader(const std::uint8_t* data, std::size_t size);
int HeaderTemplate(const std::uint8_t* data, std::size_t size);
int GifWriter(const std::uint8_t* data, std::size_t size);
int PdfWriter(const std::uint8_t* data, std::size_t size);
int CookieFile(const std::uint8_t* data, std::size_t size);
int ServerSecrets(const std::uint8_t* data, std::size_t size);
int FileNameTemplate(const std::uint8_t* data, std::size_t size);
int PageTextJson(const std::uint8_t* data, std::size_t size);
// The generic hiding table of the ad-blocking list, as the page process reads it.
int HidingTable(const std::uint8_t* data, std::size_t size);

}  // namespace quoralt::fuzz
