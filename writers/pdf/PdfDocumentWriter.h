#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "image/ImageIoParams.h"
#include "image/OutputStream.h"
#include "image/PageText.h"
#include "image/RasterImage.h"
#include "image/RowSource.h"
#include "writers/pdf/PdfInternalLinks.h"
#include "writers/pdf/PdfObjects.h"
#include "writers/pdf/PdfTextFont.h"
#include "writers/pdf/PdfTextLayer.h"

namespace quoralt {

// Produces one complete JPEG file of the image into the stream (same contract as WriteJpeg).
using PdfJpegEncoder =
    std::function<void(OutputStream& stream, const RasterImage& image, const ImageIoParams& params)>;

// What a document takes from outside; tests replace the clock and the encoder.
struct PdfDocumentSeams {
    PdfJpegEncoder EncodeJpeg;                    // empty: WriteJpeg
    std::shared_ptr<const quoralt::Clock> Clock;  // null: the system's local time
    // Each page's images and content go to the file as the page is added and leave
    // memory; the small rest (catalog, resources, page dictionaries, tree) follows at
    // close. For a long run of pages: the document never holds them all. The file's
    // object numbers are as without it, their order in the file is not.
    bool WriteAsAdded = false;
    // Set: at close, web links to pages the document holds become jumps inside it
    // (JumpWithinDocument). A crawled site reads as one document.
    PdfLinkTargets LinkTargets = {};
};

// A multi-page document of raster pages, held in memory until it is closed.
// Object numbers: 1 catalog, 2 shared resources, then per page its images, its content
// and its page dictionary (3p/3p+1/3p+2 while every page has one image); the page tree
// and the information dictionary follow at close. Pages with text add the text font
// (once, before the first such page) and their link annotations after their sheets;
// the outline comes after the page tree.
struct PdfDocument {
    std::vector<PdfObject*> Objects;  // every indirect object, in number order; not owning
    std::vector<std::unique_ptr<PdfDictionaryObject>> Pages;
    std::vector<std::unique_ptr<PdfStreamObject>> Images;
    std::vector<std::unique_ptr<PdfStreamObject>> Contents;
    std::unique_ptr<PdfDictionaryObject> Resources;  // shared by every page
    std::unique_ptr<PdfDictionaryObject> Catalog;    // always object 1
    std::unique_ptr<PdfTextFont> TextFont;           // from the first page with words on
    std::vector<std::unique_ptr<PdfDictionaryObject>> Annotations;
    std::vector<PdfOutlineEntry> Outline;
    // Each picture added, in order: where it lies, for links that lead to it.
    std::vector<PdfPlacedPicture> Pictures;

    // The output file: created empty when the document opens, written only at close.
    std::unique_ptr<FileOutputStream> Output;
    PdfDocumentSeams Seams;
};

// Creates (or empties) the file and starts an empty document on it. The file stays
// open, exclusive and empty until ClosePdfDocument (with WriteAsAdded: it grows with
// each page).
// Throws Error("Cannot create file \"<full path>\". <reason>"); then no document exists.
std::unique_ptr<PdfDocument> CreatePdfDocument(const std::string& fileName, PdfDocumentSeams seams = {});

// Appends the whole image on pages of PdfPaperWidth x PdfPaperHeight points as
// PlanPdfSheets lays it out with PdfContinueLongPages: usually one page, the image
// placed from the top-left corner; a capture too tall for one page image or one page
// goes on in further images and pages, never cut short. Page images are coded by PdfCompression (Jpeg: with
// the same parameters, Lzw: not supported and throws, anything else: uncompressed RGB). An empty
// image adds nothing. Sets BitsPerSample and SamplesPerPixel in params. A failure (an encoder error, for
// instance) throws Error before any object of the page exists, so the document keeps its earlier pages and
// can still be closed.
// With text (in the picture's pixels), each sheet also gets the words it shows as
// invisible text placed over them and its links; the page becomes an outline entry named
// by the title, its headings nested under it. Without text the bytes are those of a
// picture alone.
void AddPdfPage(PdfDocument& document, const RasterImage& image, ImageIoParams& params,
                const PageText* text = nullptr);
// The same from rows read top to bottom (a file as it is read): with JPEG coding the
// picture is never held whole.
void AddPdfPage(PdfDocument& document, RowSource& rows, ImageIoParams& params,
                const PageText* text = nullptr);

// Builds the page tree and the information dictionary (from the Pdf* strings of params
// and the clock), writes the whole file in one pass and closes it; afterwards document is
// null. When writing fails the document stays as it was, open, so that it can be closed
// again once the output takes it and no page is lost (with WriteAsAdded the pages
// written are gone from memory: the file is then lost). Null document: does nothing.
// A write the output does not fully accept (a full disk) throws ShortWriteError
// (image/WriteErrors.h): the program never reports it as saved.
void ClosePdfDocument(std::unique_ptr<PdfDocument>& document, const ImageIoParams& params);

// Size in points at which an image of width x height pixels is drawn on a page of
// pageWidth x pageHeight points: scaled up or down to fit, aspect kept. The scale is a
// double, the products are formed in extended precision and truncated, so a product that
// is exactly the page size may end one point short (1000 x 1000 on 595 x 842 gives 594 x 594).
// A width or height of 0 gives 0 x 0.
struct PdfPlacedSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const PdfPlacedSize&) const = default;
};
PdfPlacedSize FitImageToPage(std::int32_t width, std::int32_t height, std::int32_t pageWidth,
                             std::int32_t pageHeight);

// Run-length coding as the RunLengthDecode filter reads it, end marker 128 included.
std::vector<std::uint8_t> PdfRunLengthEncode(const std::uint8_t* data, std::size_t count);

}  // namespace quoralt
