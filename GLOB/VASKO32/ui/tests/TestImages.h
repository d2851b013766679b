#pragma once

#include "PLATFORM/resources/LanguageResources.h"

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <map>

// Pictures the tests enter as image records of a module of their own.
inline plat::ResourceBytes PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return plat::ResourceBytes(bytes.begin(), bytes.end());
}

inline void RegisterTestImages(const std::map<uint32_t, QImage>& images)
{
    plat::ResourceTables tables;
    for (const auto& [id, image] : images) tables.images[id] = PngBytes(image);
    plat::RegisterResourceModule("Vasko32UiTests", std::move(tables));
}
