#include "map/layers/shadow_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace varnek::shadow_blur {
namespace {

std::vector<double> gaussianKernel(double sigma) {
    const int half = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<double> kernel(2 * half + 1);
    double sum = 0.0;
    for (int i = -half; i <= half; ++i) {
        const double weight = std::exp(-(i * i) / (2.0 * sigma * sigma));
        kernel[i + half] = weight;
        sum += weight;
    }
    for (double& weight : kernel) {
        weight /= sum;
    }
    return kernel;
}

// A separable Gaussian over an alpha plane of width x height, in place. Each
// output sums its taps from the lowest offset up; a tap past the edge adds
// nothing. The loops run tap by tap over whole rows, so that they vectorise
// while every sum still adds the same terms in the same order: labels that
// come into view while the map moves are rasterised on a worker that shares
// the frame's core.
void blurPlane(std::vector<double>& alpha, int width, int height, double sigma) {
    const std::vector<double> kernel = gaussianKernel(sigma);
    const int half = static_cast<int>(kernel.size() / 2);
    std::vector<double> pass(alpha.size(), 0.0);
    // A row with half taps of zeros each side: no tap falls outside it.
    std::vector<double> padded(size_t(width) + 2 * size_t(half), 0.0);
    for (int y = 0; y < height; ++y) {
        const double* row = alpha.data() + size_t(y) * width;
        std::copy(row, row + width, padded.begin() + half);
        double* out = pass.data() + size_t(y) * width;
        for (size_t tap = 0; tap < kernel.size(); ++tap) {
            const double weight = kernel[tap];
            const double* in = padded.data() + tap;
            for (int x = 0; x < width; ++x) {
                out[x] += weight * in[x];
            }
        }
    }
    std::fill(alpha.begin(), alpha.end(), 0.0);
    for (int y = 0; y < height; ++y) {
        double* out = alpha.data() + size_t(y) * width;
        for (int k = std::max(-half, -y); k <= std::min(half, height - 1 - y); ++k) {
            const double weight = kernel[size_t(k + half)];
            const double* in = pass.data() + size_t(y + k) * width;
            for (int x = 0; x < width; ++x) {
                out[x] += weight * in[x];
            }
        }
    }
}

}  // namespace

double sigmaForRadius(double radius) {
    return radius * 0.57735 + 0.5;
}

QImage blackShadowOf(const QImage& mask, double sigma, double opacity) {
    const QImage source = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    std::vector<double> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            alpha[size_t(y) * width + x] = qAlpha(line[x]) / 255.0;
        }
    }
    blurPlane(alpha, width, height, sigma);
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = static_cast<int>(
                std::lround(std::clamp(alpha[size_t(y) * width + x] * opacity, 0.0, 1.0) * 255.0));
            line[x] = qRgba(0, 0, 0, a);  // black: premultiplied it is the same
        }
    }
    shadow.setDevicePixelRatio(mask.devicePixelRatio());
    return shadow;
}

}  // namespace varnek::shadow_blur
