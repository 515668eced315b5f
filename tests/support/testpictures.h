// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "testfolder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures for tests, made by the tests themselves.

// Left half red, right half blue: a stretched copy keeps both colours in
// every row, whatever the frame's shape.
QImage TwoColourImage(const QSize& size);

// TwoColourImage saved in format ("BMP", "JPG", "PNG"); the full path.
QString WriteTwoColourPicture(const TestFolder& dir, const QString& relative, const QSize& size,
                              const char* format);

// The 54 bytes of a BMP header for width × height at bits per pixel, with
// no pixel data after it.
QByteArray BmpHeader(quint32 width, quint32 height, int bits);

// A whole 2 × 1 GIF of a red and a blue pixel, written byte by byte.
QByteArray TinyGif();

// True when c is near the colour wanted (lossy formats shift colours a little).
bool NearColour(QRgb c, const QColor& wanted);
