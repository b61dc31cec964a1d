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

// A separable Gaussian over an alpha plane of width x height, in place.
void blurPlane(std::vector<double>& alpha, int width, int height, double sigma) {
    const std::vector<double> kernel = gaussianKernel(sigma);
    const int half = static_cast<int>(kernel.size() / 2);
    std::vector<double> pass(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int k = std::max(-half, -x); k <= std::min(half, width - 1 - x); ++k) {
                sum += kernel[k + half] * alpha[size_t(y) * width + x + k];
            }
            pass[size_t(y) * width + x] = sum;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int k = std::max(-half, -y); k <= std::min(half, height - 1 - y); ++k) {
                sum += kernel[k + half] * pass[size_t(y + k) * width + x];
            }
            alpha[size_t(y) * width + x] = sum;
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
