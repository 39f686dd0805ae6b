/*
 * Builds the equaliser display and keeps it in step with its size and with "maximum_db". The
 * constructor creates every layer and adds them as children in stacking order, then registers with
 * the render manager. resized lays each layer over the plotting area with the panel's insets, and
 * places the label strip beneath it. render3D draws the analyser through NanoVG whenever
 * needsRender3D asks for a frame. The destructor undoes the setup in reverse: listener first, then
 * the renderer, then the layers from top to bottom.
 */
#include "eq_editor/ProEqPanel.h"
#include "eq_editor/DisplayMaps.h"

namespace peq
{
ProEqPanel::ProEqPanel(juce::Render3DManager& renderer, ProEqController<float>& c, UIBase& s)
    : juce::Renderer3D(renderer), controller(c), style(s)
{
    // The insets stay zero until resized sets them from the style's base size.
    setPadding(0.0f, 0.0f, 0.0f, 0.0f);
    analyserTopDb = display::analyserTopDb;
    analyserBottomDb = display::analyserBottomDb;

    // Only the grid gets the fractions; the scale and the grid both get the ten labels.
    const juce::Array<float> fractions { 0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f, 1.0f };
    const juce::StringArray labels { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };

    analyzer = std::make_unique<FftAnalyzerPanel>(controller, style);
    scale = std::make_unique<FreqScalePanel>(controller, style, labels);
    grid = std::make_unique<GridPanel>(controller, style, fractions, labels);
    responses = std::make_unique<ResponcesPanel>(controller, style);
    overlay = std::make_unique<OverlayPanel>(controller, style);
    // The analyser's level range is copied from the display constants, bottom -72 dB unless those
    // say otherwise.
    analyzer->setLevelRange(analyserTopDb, analyserBottomDb);

    // The order of adding sets the stacking order: analyser lowest, then scale, grid, bands,
    // summed curves, and the overlay on top.
    addAndMakeVisible(*analyzer);
    addAndMakeVisible(*scale);
    addAndMakeVisible(*grid);
    for (size_t band = 0; band < bands.size(); ++band)
    {
        bands[band] = std::make_unique<BandPanel>((unsigned long) band, controller, style);
        addChildComponent(*bands[band]); // a band layer shows itself while its band is used
        // A band layer starts visible only if its band is already used.
        bands[band]->setVisible(bands[band]->used.load());
    }
    addAndMakeVisible(*responses);
    addAndMakeVisible(*overlay);

    // The current value is applied before the listener is added, so the layers start with the
    // stored range. If the parameter is missing, maximumDb keeps its default of 30.
    auto& view = *controller.processor->view;
    if (auto* raw = view.getRawParameterValue("maximum_db"))
        parameterChanged("maximum_db", raw->load());
    view.addParameterListener("maximum_db", this);

    // Registered last, because render3D and needsRender3D read the analyser, which must exist by
    // then.
    renderManager->register3DRenderer(this);
}

ProEqPanel::~ProEqPanel()
{
    // An open pop-up menu is closed before the layers it may belong to are destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    // The listener is removed before the layers are reset, so parameterChanged can no longer reach
    // a reset grid or band.
    controller.processor->view->removeParameterListener("maximum_db", this);
    // Waits until the render thread has let go of the panel: no render step reaches a layer
    // that is being deleted.
    renderManager->unregister3DRenderer(this);

    overlay.reset();
    responses.reset();
    grid.reset();
    scale.reset();
    analyzer.reset();
    for (size_t band = bands.size(); band-- > 0;)
        bands[band].reset();
}

int ProEqPanel::stripHeight(float baseSize, int height)
{
    // Example: base 10 gives 15.5, which rounds to 16; base 4 gives 6.5, which rounds to 6. A
    // panel 12 high then caps the result at 12.
    const double wanted = 1.5 * (double) baseSize + 0.5;
    // Halves go to the even neighbour.
    const int rounded = (int) std::nearbyint(wanted);
    return juce::jmin(height, rounded);
}

void ProEqPanel::placeMainLayer(juce::Component& layer, Padding<float>& padding)
{
    // The layer takes the panel's insets, and its bounds cover everything above the label strip.
    padding.setPadding(*this);
    layer.setBounds(0, 0, getWidth(), getHeight() - stripHeight(style.getBaseSize(), getHeight()));
}

void ProEqPanel::paint(juce::Graphics& g)
{
    g.fillAll(style.getSchemeColour(1));
}

void ProEqPanel::resized()
{
    const float base = style.getBaseSize();
    // The first two insets become the base size and the last two zero.
    setPadding(base, base, 0.0f, 0.0f);

    const int w = getWidth(), h = getHeight();
    const int s = stripHeight(base, h);
    // The strip shares the panel's insets, so its labels line up with the plotting area above it.
    scale->setPadding(*this);
    scale->setBounds(0, h - s, w, s);

    placeMainLayer(*grid, *grid);
    placeMainLayer(*analyzer, *analyzer);
    for (auto& band : bands)
        placeMainLayer(*band, *band);
    placeMainLayer(*responses, *responses);
    placeMainLayer(*overlay, *overlay);

    // A layer keeps its bounds when only the insets change: make each recompute.
    analyzer->resized();
    responses->resized();
    overlay->resized();
    for (auto& band : bands)
        band->resized();
}

void ProEqPanel::render3D()
{
    // Nothing is drawn without a NanoVG context, or once the analyser is gone.
    auto* g = renderManager->openGLContext.nanoVGContext.get();
    if (g == nullptr || g->getContext() == nullptr || analyzer == nullptr)
        return;
    // The spectrum path is drawn first, so the analyser curves lie over it.
    analyzer->drawSpectrumPath(g->getContext());
    analyzer->drawAnalyzerCurves(g->getContext());
}

bool ProEqPanel::needsRender3D()
{
    // With no analyser it still asks for a frame, which render3D then skips.
    return analyzer == nullptr || analyzer->needsFrame();
}

void ProEqPanel::parameterChanged(const juce::String& parameterID, float newValue)
{
    if (parameterID != "maximum_db")
        return;

    // The value is truncated to an index; for example 2.7 gives 2, and zero or less gives 0.
    const float db = display::maximumDbForIndex(newValue > 0.0f ? (unsigned) newValue : 0u);
    maximumDb.store(db);
    // The grid redraws later through its async update, while the curves and bands take the new
    // range at once.
    grid->triggerAsyncUpdate();
    responses->setMaximumDb(db);
    for (auto& band : bands)
        band->setMaximumDb(db);
}
} // namespace peq
