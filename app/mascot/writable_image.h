#pragma once
// The painter's own image, when a drawing may write its pixels straight into it as the painter
// would blend them: a premultiplied image of its own, no clip, full opacity, source-over.
class QImage;
class QPainter;

QImage* plainlyBlendedImage(QPainter& painter);

// The same, when the painter's device transform also only scales, alike in x and y, and moves:
// a drawing's circles stay circles on the device.
QImage* plainlyScaledImage(QPainter& painter);
