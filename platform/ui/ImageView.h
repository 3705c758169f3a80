#pragma once

// A view that shows an image: placed by the content mode (scale to fill, aspect fit,
// aspect fill, centre and the edges), optionally as a template (its alpha filled
// with the tint colour), and animated when given frames (or an animated image):
// the frame shown follows the main loop's clock. Content is clipped to the bounds.
// Main thread only.

#include "platform/ui/View.h"

namespace tov {

class Image;

enum class ImageRenderingMode { Automatic,
    AlwaysOriginal,
    AlwaysTemplate };

class ImageView : public View {
public:
    // Without a frame the view takes the image's size.
    static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image);
    static std::shared_ptr<ImageView> create(const Rect& frame = {});
    ~ImageView() override;
    std::string className() const override { return "ImageView"; }

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    void setRenderingMode(ImageRenderingMode mode);

    // Frames shown in turn over animationDuration (frames x 1/30 s when 0), repeated
    // animationRepeatCount times (0: for ever). An animated image starts on its own.
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return m_frames; }
    double animationDuration { 0 };
    int animationRepeatCount { 0 };
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The frame drawn now.
    std::shared_ptr<Image> currentFrame() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    ImageView();

private:
    Rect imageRect(Size imageSize) const;
    double frameDuration(size_t index) const;
    double totalDuration() const;
    void scheduleNextFrame();

    std::shared_ptr<Image> m_image;
    ImageRenderingMode m_renderingMode { ImageRenderingMode::Automatic };
    std::vector<std::shared_ptr<Image>> m_frames;
    bool m_animating { false };
    double m_animationStart { 0 };
    uint64_t m_frameTimer { 0 };
};

} // namespace tov
