// Testery/Diagnostic-3906/DisplayPatternToolViewController.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Diagnostics/Shared/Views/DisplayTool/CWContentUnavailableView.h>
#include <Sensors/BrightnessSystemClient.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Testery/Diagnostic-3906/DADrawableView.h>
#include <Testery/Diagnostic-3906/DAShapeView.h>
#include <Testery/Diagnostic-3906/DisplayPatternImageFiles.h>
#include <Testery/Diagnostic-3906/DisplayPatternPageWindow.h>
#include <Testery/Diagnostic-3906/DisplayPatternToolInputs.h>
#include <UI/GestureRecognizer.h>
#include <UI/ImageView.h>
#include <UI/PanGestureRecognizer.h>
#include <UI/ScrollView.h>
#include <UI/TapGestureRecognizer.h>
#include <Zestor/ZUICActionSheetControllerDelegate.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The display pattern tool: the test images the inputs name are fetched from the app, kept as files and shown
// one per page of a vertically paged scroll view that the crown moves; the page after the last image confirms
// with "DONE" (status 1 when anything was marked, else 0). On an image a tap marks a square, a one-finger drag
// a rectangle (never smaller than `minimumSquareLength` a side), a tap on a mark offers to remove it; with
// `brightnessAdjustable` a two-finger vertical drag changes the brightness and a fast flick sets it to 0 or 1.
//
//   state       entered by                           left by
//   set up      set-up fetched and kept every image  start (the pages are built)
//   shown       the window appeared: brightness 1    scrolling (the overlay goes, marking waits for rest)
//   at rest     the scroll stopped on a page          an image page takes marks; the confirmation page none
//   ended       DONE, or set-up failing (-2, -3)      teardown
//
// Paging: one serial queue owns the page shown. Each movement hands it the offset; it works out the page, keeps
// only that page and its neighbours decoded (loading what a jump's new window lacks, unloading the rest, the
// files read there, off the main thread), asks for full brightness when `resetBrightnessOnChange`, and hands
// the page and a renewed 30-second backlight assertion to the main queue, where image views change. Coming to
// rest goes through the same queue, so the page it acts on is the one the last movement reached.
//
// A mark records the page of the image view it is drawn in. Brightness is restored at the end only when it was
// raised (an end during set-up leaves it alone); a cancelled or failed pan makes no mark and turns scrolling on
// again.
class DisplayPatternToolViewController : public DAInteractiveTestController,
                                         public ui::ScrollViewDelegate,
                                         public ui::GestureRecognizerDelegate,
                                         public ZUICActionSheetControllerDelegate {
public:
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: Display Pattern Tool Running";
    static constexpr double kBacklightTimeout = 30.0;
    static constexpr double kBrightnessDragPoints = 500.0;   // a drag this far up adds 1.0
    static constexpr double kFlickVelocity = 1350.0;         // points per second
    static constexpr const char* kPagingQueueLabel = "com.tamber.Diagnostics.displaypattern.paging";

    enum PanType : uint32_t { kPanNone = 0, kPanMark = 1, kPanBrightness = 2 };

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Clean-up, the status, the data (empty for -2; else the screen size and the marks without their tags),
    // then the finish at once.
    void endTestWithStatusCode(int64_t code);

    // Scroll view.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    // Gestures.
    void panOccurred(ui::PanGestureRecognizer& pan);
    void tapOccurred(ui::TapGestureRecognizer& tap);
    void removeShape(const std::shared_ptr<DAShapeView>& mark);
    void removeResultWithTag(int32_t tag);
    void actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController& controller,
                                                              std::optional<ui::IndexPath> indexPath) override;

    // No input turns it on; tests do, before set-up.
    bool disableAmbientLightAdaptation() const { return m_disableAmbientLightAdaptation; }
    void setDisableAmbientLightAdaptation(bool on) { m_disableAmbientLightAdaptation = on; }

    // What tests look at.
    const std::vector<std::string>& testImages() const { return m_testImages; }
    int32_t page() const { return m_page; }             // as the main thread last heard it
    int32_t currentImagePage() const { return m_currentImagePage; }
    int32_t currentTag() const { return m_currentTag; }
    uint32_t currentPanType() const { return m_currentPanType; }
    const std::vector<core::Dictionary>& allResults() const { return m_allResults; }
    const std::vector<std::shared_ptr<ui::ImageView>>& imageViews() const { return m_imageViews; }
    const std::shared_ptr<ui::ImageView>& currentImageView() const { return m_currentImageView; }
    const std::shared_ptr<displaytool::CWContentUnavailableView>& confirmPageView() const { return m_confirmPageView; }
    const std::shared_ptr<DADrawableView>& drawableView() const { return m_drawableView; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<ui::PanGestureRecognizer>& panGesture() const { return m_panGesture; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return m_tapGesture; }
    float originalScreenBrightness() const { return m_originalScreenBrightness; }
    bool blueLightStatusActive() const { return m_blueLightStatusActive; }
    bool colorAdaptationStatus() const { return m_colorAdaptationStatus; }
    const ui::Rect& rectangle() const { return m_rectangle; }
    const std::shared_ptr<DisplayPatternImageFiles>& imageFiles() const { return m_imageFiles; }
    const std::shared_ptr<MRLSBacklightAssertion>& heldBacklightAssertion() const { return backlightAssertion(); }

    // The screen's brightness now (what every process of the watch sees).
    static double mainScreenBrightness();
    // The rectangle of a one-finger drag from `origin` to `point`: from the start towards the finger, at least
    // `minimum` a side.
    static ui::Rect markRectangle(const ui::Point& origin, const ui::Point& point, double minimum);

protected:
    void cleanUp() override;

private:
    std::shared_ptr<DisplayPatternToolViewController> self();
    void shuffleImageOrder();
    void setupView();
    void addPanGesture();
    void addTapGesture();
    void saveAndMaximizeBrightness();
    void resetBrightness();
    void animateToBrightness(double brightness);
    void saveColorAdjustmentStates();
    void disableAdaptationAndBlueLightReduction();
    void resetColorAdjustmentStates();
    void updateSelectedRegionOnScreen();
    void addedRectangleView();
    void endPan();
    core::Dictionary parseResults(int64_t code) const;
    std::shared_ptr<VKResponder> responder() const { return m_diagnosticResponder.lock(); }

    // On the paging queue.
    void pageMoved(double offsetY, double pageHeight);
    void loadImageViewAtPage(int32_t page);
    void unloadImageViewAtPage(int32_t page);
    // On the main queue.
    void cameToRest(int32_t page);
    std::shared_ptr<ui::Image> imageAtPage(int32_t page) const;

    std::shared_ptr<DisplayPatternToolInputs> m_inputs;
    std::weak_ptr<VKResponder> m_diagnosticResponder;
    std::shared_ptr<DisplayPatternImageFiles> m_imageFiles;
    std::vector<std::string> m_testImages;   // host paths, page order
    bool m_disableAmbientLightAdaptation = false;
    bool m_setUpPassed = false;
    int32_t m_currentTag = 0;
    int32_t m_page = 0;
    int32_t m_currentImagePage = 0;
    uint32_t m_currentPanType = kPanNone;
    std::vector<core::Dictionary> m_allResults;
    std::vector<std::shared_ptr<ui::ImageView>> m_imageViews;
    std::shared_ptr<ui::ImageView> m_currentImageView;
    std::shared_ptr<displaytool::CWContentUnavailableView> m_confirmPageView;
    ui::Rect m_rectangle;
    ui::Point m_originPoint;
    float m_originalScreenBrightness = 0;
    bool m_brightnessSaved = false;
    std::shared_ptr<ui::PanGestureRecognizer> m_panGesture;
    std::shared_ptr<ui::TapGestureRecognizer> m_tapGesture;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<BrightnessSystemClient> m_client;
    std::shared_ptr<BlueLightClient> m_blueLightClient;
    std::shared_ptr<AdaptationClient> m_adaptationClient;
    bool m_blueLightStatusActive = false;
    bool m_colorAdaptationStatus = false;
    bool m_colorStatesSaved = false;
    std::shared_ptr<DADrawableView> m_drawableView;

    // The paging queue's own.
    std::shared_ptr<core::DispatchQueue> m_pagingQueue;
    std::unique_ptr<DisplayPatternPageWindow> m_pageWindow;
};
