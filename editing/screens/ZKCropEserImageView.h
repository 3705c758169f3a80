#pragma once

// The crop view: an interactive crop frame over a picture area of a given aspect
// ratio (the picture itself shows through from below). Four corners, four edge
// handles (free ratio only), the area itself and a pinch move or size the crop area,
// free or held at a ratio; outside it the picture is dimmed. cropContentFrame is the
// result, in points of the picture area. Main thread only; the crop screen holds it.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <array>
#include <memory>

namespace tov {
class ImageView;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class ShapeLayer;
}
class CornerView;
class CropAreaView;
class MidLineView;

class ZKCropEserImageView final : public tov::View {
public:
    static std::shared_ptr<ZKCropEserImageView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKCropEserImageView"; }

    // Settings.
    double imageAspectRatio() const { return m_imageAspectRatio; }
    void setImageAspectRatio(double ratio);
    bool needScaleCrop() const { return m_needScaleCrop; }
    void setNeedScaleCrop(bool scale);
    bool showMidLines() const { return m_showMidLines; }
    void setShowMidLines(bool show);
    bool showCrossLines() const { return m_showCrossLines; }
    void setShowCrossLines(bool show);
    double cropAspectRatio() const { return m_cropAspectRatio; }
    void setCropAspectRatio(double ratio);
    void setCropAreaBorderLineColor(const tov::Color& color);
    double cropAreaBorderLineWidth() const { return m_cropAreaBorderLineWidth; }
    void setCropAreaBorderLineWidth(double width);
    void setCropAreaCornerLineColor(const tov::Color& color);
    double cropAreaCornerLineWidth() const { return m_cropAreaCornerLineWidth; }
    void setCropAreaCornerLineWidth(double width);
    double cropAreaCornerWidth() const { return m_cropAreaCornerWidth; }
    void setCropAreaCornerWidth(double width);
    double cropAreaCornerHeight() const { return m_cropAreaCornerHeight; }
    void setCropAreaCornerHeight(double height);
    double minSpace() const { return m_minSpace; }
    void setMinSpace(double space);
    void setCropAreaCrossLineWidth(double width);
    void setCropAreaCrossLineColor(const tov::Color& color);
    void setCropAreaMidLineWidth(double width);
    void setCropAreaMidLineHeight(double height);
    void setCropAreaMidLineColor(const tov::Color& color);
    bool cornerBorderInImage() const { return m_cornerBorderInImage; }
    void setCornerBorderInImage(bool inside);
    double initialScaleFactor() const { return m_initialScaleFactor; }
    void setInitialScaleFactor(double factor);

    double currentMinSpace() const { return m_currentMinSpace; }
    double cornerMargin() const { return m_cropAreaCornerLineWidth - m_cropAreaBorderLineWidth; }
    double paddingLeftRight() const { return m_paddingLeftRight; }
    double paddingTopBottom() const { return m_paddingTopBottom; }
    const std::shared_ptr<tov::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<tov::View>& cropMaskView() const { return m_cropMaskView; }
    const std::shared_ptr<CropAreaView>& cropAreaView() const { return m_cropAreaView; }
    // Top-left, top-right, bottom-left, bottom-right.
    const std::array<std::shared_ptr<CornerView>, 4>& corners() const { return m_corners; }
    // Top, bottom, left, right; empty while not shown.
    const std::array<std::shared_ptr<MidLineView>, 4>& midLines() const { return m_midLines; }

    // The inside of the border, in points of the picture area.
    tov::Rect cropContentFrame() const;
    tov::Rect cropAreaFrame() const;

    void setFrame(const tov::Rect& frame) override;
    void resetImageView();
    void resetCropAreaByAspectRatio();

    // The gesture steps, as the recognizers call them (tests call them too). The
    // location is in the picture area; translations are cumulative since began.
    void handleCornerPan(CornerView& corner, tov::Point location);
    void handleMidPan(const MidLineView& handle, tov::GestureState state, tov::Point translation);
    void handleCropAreaPan(tov::GestureState state, tov::Point translation);
    void handleCropAreaPinch(tov::GestureState state, double scale);
    void resetCropAreaByScaleFactor(double scale);

private:
    friend class tov::View;
    ZKCropEserImageView() = default;
    void setUp();
    double mm() const { return m_cornerBorderInImage ? cornerMargin() : 0; }
    double minWidth() const { return m_currentMinSpace + 2 * m_cropAreaCornerWidth - 2 * cornerMargin(); }
    double minHeight() const { return m_currentMinSpace + 2 * m_cropAreaCornerHeight - 2 * cornerMargin(); }
    tov::Size pictureSize() const;
    void setCropArea(const tov::Rect& area);
    void resetCornersOnCropAreaFrameChanged();
    void resetCropAreaOnCornersFrameChanged();
    void resetCropTransparentArea();
    void resetMidLines();
    void makeMidLines();
    void removeMidLines();
    std::shared_ptr<ZKCropEserImageView> self();

    double m_imageAspectRatio { 0 };
    bool m_needScaleCrop { false };
    bool m_showMidLines { false };
    bool m_showCrossLines { false };
    double m_cropAspectRatio { 0 };
    tov::Color m_cropAreaBorderLineColor { 1, 1, 1, 0.8 };
    double m_cropAreaBorderLineWidth { 2 };
    tov::Color m_cropAreaCornerLineColor { 1, 1, 1, 1 };
    double m_cropAreaCornerLineWidth { 4 };
    double m_cropAreaCornerWidth { 20 };
    double m_cropAreaCornerHeight { 20 };
    double m_minSpace { 10 };
    double m_cropAreaCrossLineWidth { 2 };
    tov::Color m_cropAreaCrossLineColor { 1, 1, 1, 0.8 };
    double m_cropAreaMidLineWidth { 20 };
    double m_cropAreaMidLineHeight { 4 };
    tov::Color m_cropAreaMidLineColor { 1, 1, 1, 0.8 };
    bool m_cornerBorderInImage { false };
    double m_initialScaleFactor { 0 };
    double m_currentMinSpace { 10 };

    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::View> m_cropMaskView;
    std::shared_ptr<tov::ShapeLayer> m_maskLayer;
    std::shared_ptr<CropAreaView> m_cropAreaView;
    std::array<std::shared_ptr<CornerView>, 4> m_corners;
    std::array<std::shared_ptr<MidLineView>, 4> m_midLines;
    std::shared_ptr<tov::PinchGestureRecognizer> m_pinch;
    double m_paddingLeftRight { 0 };
    double m_paddingTopBottom { 0 };
    tov::Size m_pinchOriSize;
    tov::Point m_cropAreaOriCenter;
    tov::Rect m_cropAreaOriFrame;
    tov::Rect m_imageFrameAtLastReset;
};
