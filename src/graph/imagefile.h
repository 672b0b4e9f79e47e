// Graph image files: the name an image is written under and the JPEG and BMP
// encoders.
#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace fa::graph {

// Name a graph image is written under: the file name without anything from the
// first dot of its name part on, followed by ext (".jpg", ".bmp"). Only '/'
// separates directories. nullopt when the name part is empty or begins with a
// dot: nothing is saved then.
std::optional<std::string> ImageFileName(const std::string& fileName, const std::string& ext);

// The field written as a baseline JPEG (quality 90, RGB) or a 24-bit BMP.
// Throw std::runtime_error with the text of the program's other file errors,
// kFileSaveErrorText + path, when the file cannot be created
// or written, and std::bad_alloc when the encoder runs out of memory.
void WriteJpeg(const QImage& img, const std::string& path);
void WriteBmp(const QImage& img, const std::string& path);

}  // namespace fa::graph
