/*
 * Shows a list of actions as a table whose header holds a title and a message, and slides it in
 * and out with spring animations. Setters store content and mark what is loaded for refresh; a
 * layout pass measures the labels first, then reloads the table, which asks back for header, rows
 * and cells. A tap runs the item's handler and tells the delegate. Each slide stores a completion
 * handler that animationDidStop runs at its end. Sizes and timings come from one spec shared by
 * all sheets. A sheet must be owned by a shared_ptr before its view loads or it animates.
 */
#include <migration/MRLAlertSheetViewController.h>

#include <UI/Application.h>
#include <UI/Font.h>
#include <UI/Layer.h>
#include <UI/Screen.h>
#include <UI/View.h>
#include <Zestor/ZUICActionSheetCell.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <cfloat>
#include <cmath>

namespace {

std::mutex s_specMutex;
// Callers hold s_specMutex while they touch the returned optional. It is empty until the first
// sheet or the first spec() call fills it.
std::optional<MRLAlertSheetViewController::Spec>& specStorage()
{
    static std::optional<MRLAlertSheetViewController::Spec> spec;
    return spec;
}

constexpr float kLargest = FLT_MAX;

// Rounds to whole pixels of the main screen, so that a centred label does not start between two
// pixels.
double roundToScale(double value)
{
    return ui::Screen::mainScreen()->roundToPixels(value);
}

}

// Values are read by position, so their order must not change. Entries 0 to 4 drive the slide
// (duration, damping, mass, stiffness, initial velocity), 10, 11 and 14 the background fade, 15
// the header padding, 16 the label side margin, 17 and 18 the font size and line spacing, 19 the
// extra height of a titled row.
const MRLAlertSheetViewController::Spec& MRLAlertSheetViewController::compactSpec()
{
    static const Spec spec = {0.91f, 40.0f, 2.0f, 300.0f, 0.0f, 9.5f,  4.0f,  4.0f, 36.5f, 1.0f,
                              0.25f, 1.0f,  0.25f, 0.96f, 0.0f, 9.5f, 1.0f, 15.0f, 17.0f, 4.0f};
    return spec;
}

// Differs from the compact spec only in entries 5, 8, 15, 17 and 18. The text, for example, is 16
// points with a line spacing of 18, against 15 and 17.
const MRLAlertSheetViewController::Spec& MRLAlertSheetViewController::regularSpec()
{
    static const Spec spec = {0.91f, 40.0f, 2.0f, 300.0f, 0.0f, 10.5f, 4.0f,  4.0f, 37.5f, 1.0f,
                              0.25f, 1.0f,  0.25f, 0.96f, 0.0f, 12.0f, 1.0f, 16.0f, 18.0f, 4.0f};
    return spec;
}

void MRLAlertSheetViewController::_setupSpec()
{
    std::lock_guard lock(s_specMutex);
    auto& spec = specStorage();
    // Only variant 0 gets the compact spec; any other value gets the regular one. The choice is
    // made once and then kept for later sheets, until resetSpecForTesting clears it.
    if (!spec)
        spec = zuic_deviceVariant() == 0 ? compactSpec() : regularSpec();
}

const MRLAlertSheetViewController::Spec& MRLAlertSheetViewController::spec()
{
    // This takes and releases s_specMutex itself, so it has to run before the lock below:
    // std::mutex is not recursive, and calling it with the lock held would deadlock.
    _setupSpec();
    std::lock_guard lock(s_specMutex);
    return *specStorage();
}

// Destroys the stored spec, so a reference obtained from spec() earlier must not be used after
// this call. The next spec() or new sheet chooses again from the device variant.
void MRLAlertSheetViewController::resetSpecForTesting()
{
    std::lock_guard lock(s_specMutex);
    specStorage().reset();
}

std::shared_ptr<MRLAlertSheetViewController> MRLAlertSheetViewController::alertSheetControllerWithActions(
    Actions actions, std::optional<std::string> message)
{
    auto sheet = std::make_shared<MRLAlertSheetViewController>();
    sheet->setMessage(std::move(message));
    sheet->setActions(std::move(actions));
    return sheet;
}

std::shared_ptr<MRLAlertSheetViewController> MRLAlertSheetViewController::alertSheetControllerWithActions(
    Actions actions, std::optional<std::string> title, std::optional<std::string> message)
{
    auto sheet = std::make_shared<MRLAlertSheetViewController>();
    if (title)
        sheet->setTitle(std::move(*title));
    sheet->setMessage(std::move(message));
    sheet->setActions(std::move(actions));
    return sheet;
}

// Plain and attributed message may both be given. Both are stored, but the label shows the
// attributed one whenever it is set.
std::shared_ptr<MRLAlertSheetViewController> MRLAlertSheetViewController::alertSheetControllerWithActions(
    Actions actions, std::optional<std::string> title, std::optional<std::string> message,
    std::optional<ui::AttributedString> attributedMessage)
{
    auto sheet = std::make_shared<MRLAlertSheetViewController>();
    if (title)
        sheet->setTitle(std::move(*title));
    sheet->setMessage(std::move(message));
    sheet->setAttributedMessage(std::move(attributedMessage));
    sheet->setActions(std::move(actions));
    return sheet;
}

MRLAlertSheetViewController::MRLAlertSheetViewController()
{
    _setupSpec();
    // Delivered synchronously on the posting (main) thread; the sheet removes the observer before it goes.
    m_contentSizeObserver = core::NotificationCenter::defaultCenter()->addObserver(
        ui::ContentSizeCategoryDidChangeNotification, {}, {},
        [this](const core::Notification& n) { _contentSizeCategoryDidChangeNotification(n); });
}

MRLAlertSheetViewController::~MRLAlertSheetViewController()
{
    core::NotificationCenter::defaultCenter()->removeObserver(m_contentSizeObserver);
}

// shared_from_this works only once a shared_ptr owns the sheet, so this cannot be called from the
// constructor. The factories use make_shared for that reason, and the observer there captures a
// plain this.
std::shared_ptr<MRLAlertSheetViewController> MRLAlertSheetViewController::self()
{
    return std::static_pointer_cast<MRLAlertSheetViewController>(shared_from_this());
}

void MRLAlertSheetViewController::setTitle(std::string title)
{
    // The parameter hides the method of the same name, hence this->title(). An unchanged title
    // returns early and costs no layout pass.
    if (title == this->title())
        return;
    ui::ViewController::setTitle(std::move(title));
    if (auto v = viewIfLoaded())
        v->setNeedsLayout();
}

void MRLAlertSheetViewController::setMessage(std::optional<std::string> message)
{
    if (message == m_message)
        return;
    m_message = std::move(message);
    // Before the view is loaded nothing needs marking, because viewDidLoad reads the stored
    // message. Afterwards the label gets the new text in _layoutLabels, during the next layout
    // pass.
    if (auto v = viewIfLoaded())
        v->setNeedsLayout();
}

void MRLAlertSheetViewController::setAttributedMessage(std::optional<ui::AttributedString> message)
{
    if (message == m_attributedMessage)
        return;
    m_attributedMessage = std::move(message);
    if (auto v = viewIfLoaded())
        v->setNeedsLayout();
}

void MRLAlertSheetViewController::setActions(Actions actions)
{
    // Unlike the text setters this does not compare with the old value, so setting the same
    // actions again still reloads a loaded table.
    m_actions = std::move(actions);
    if (m_tableView)
        m_tableView->reloadData();
}

// Hands out a copy made under the lock, which the caller can run without holding it. It is empty
// again once animationDidStop has taken the handler.
std::function<void()> MRLAlertSheetViewController::presentationCompletionHandler() const
{
    std::lock_guard lock(m_handlerMutex);
    return m_presentationCompletionHandler;
}

std::function<void()> MRLAlertSheetViewController::dismissalCompletionHandler() const
{
    std::lock_guard lock(m_handlerMutex);
    return m_dismissalCompletionHandler;
}

// Reloads the rows at once and also requests a layout pass, because the labels are measured only
// there. A change of text size needs both.
void MRLAlertSheetViewController::reloadActionSheet()
{
    if (m_tableView)
        m_tableView->reloadData();
    if (auto v = viewIfLoaded())
        v->setNeedsLayout();
}

void MRLAlertSheetViewController::_contentSizeCategoryDidChangeNotification(const core::Notification& notification)
{
    (void)notification;
    reloadActionSheet();
}

void MRLAlertSheetViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    const Spec& s = spec();
    auto& root = view();
    m_backgroundView = std::make_shared<MUISAlertBackgroundView>(root->bounds());
    root->addSubview(m_backgroundView);

    ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const double W = screen.width(), H = screen.height();
    m_contentView = std::make_shared<ui::View>(screen);
    double top = s[5] + s[7];
    m_tableView = std::make_shared<ZUICTableView>(ui::Rect{0, top, W, H - top}, ui::TableViewStyle::Grouped);
    auto me = self();
    m_tableView->setDataSource(me);
    m_tableView->setTableDelegate(me);
    m_tableView->setBackgroundColor(ui::Color(0, 0, 0, 0));
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_contentView->addSubview(m_tableView);
    root->addSubview(m_contentView);

    // The labels have to exist before the table asks for its header, whose height is computed from
    // their frames.
    m_titleLabel = std::make_shared<ZUICHyphenatedLabel>();
    m_titleLabel->setText(title());
    m_titleLabel->setFont(ui::Font::systemFont(s[17], ui::FontWeight::Semibold));
    m_titleLabel->setLineSpacing(static_cast<int>(s[18]));
    m_titleLabel->setTextColor(ui::Color::whiteColor());
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setNumberOfLines(0);

    m_messageLabel = std::make_shared<ZUICHyphenatedLabel>();
    m_messageLabel->setFont(ui::Font::systemFont(s[17], ui::FontWeight::Regular));
    m_messageLabel->setLineSpacing(static_cast<int>(s[18]));
    m_messageLabel->setHyphenationFactor(0.5);
    if (m_attributedMessage)
        m_messageLabel->setAttributedText(m_attributedMessage);
    else
        m_messageLabel->setText(m_message.value_or(""));
    m_messageLabel->setTextColor(ui::Color::whiteColor());
    m_messageLabel->setTextAlignment(ui::TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);

    // Replaces the lowered frame the table was built with (13.5 points down in the compact spec,
    // 9.5 + 4), so the table covers the whole content view from its top edge.
    m_tableView->setFrame({0, 0, W, H});
    m_tableView->setBottomPadding(0.0);
}

// Copies the current texts into the labels and stacks them, message directly under title. The
// setters only request layout, so this is where a later change reaches the screen. It must run
// before the table reloads, since the header is sized from these frames.
void MRLAlertSheetViewController::_layoutLabels()
{
    const Spec& s = spec();
    const double V = view()->frame().width();
    const double L = V - 2 * s[16];
    m_titleLabel->setText(title());
    if (m_attributedMessage)
        m_messageLabel->setAttributedText(m_attributedMessage);
    else
        m_messageLabel->setText(m_message.value_or(""));

    // The height is left practically unlimited so that the text can wrap to as many lines as it
    // needs. The width limit L is the view's width less 2 points, as entry 16 is 1 in both specs.
    ui::Size titleSize = m_titleLabel->sizeThatFits({L, kLargest});
    m_titleLabel->setFrame({roundToScale((V - titleSize.width) * 0.5), 0, titleSize.width, titleSize.height});

    ui::Size messageSize = m_messageLabel->sizeThatFits({L, kLargest});
    auto font = m_messageLabel->font();
    ui::EdgeInsets insets = m_messageLabel->contentInsetsFromFonts();
    // The label's line box reaches beyond its glyphs by the font's insets; the ascender and descender
    // (descender counted negative, below the baseline) against the point size set the remainder.
    double a = font->ascender(), d = -font->descender(), p = font->pointSize();
    // With a fitted height of 40.2, insets of 2 and 3, ascender 15, descender -4 and point size
    // 15, this gives 40.2 - 5 + (15 - 4 - 15) = 31.2, rounded up to 32.
    double height = std::ceil(messageSize.height - insets.top - insets.bottom + (a - d - p));
    m_messageLabel->setFrame({roundToScale((V - messageSize.width) * 0.5), m_titleLabel->frame().height(),
                              messageSize.width, height});
}

void MRLAlertSheetViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    // The order matters: label frames feed the header height, the reload asks for that height
    // again, and layoutIfNeeded brings contentSize up to date before it is compared. Bouncing is
    // then on only when the content is taller than the table.
    _layoutLabels();
    m_tableView->reloadData();
    m_tableView->layoutIfNeeded();
    m_tableView->setBounces(m_tableView->contentSize().height > m_tableView->bounds().height());
}

void MRLAlertSheetViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    m_tableView->becomeFirstResponder();
}

void MRLAlertSheetViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Scrolls back to the top without animation, so a sheet shown again does not open part way
    // down. The top lies at minus the inset: with an inset of 20 the offset is -20.
    m_tableView->setContentOffset({0, -m_tableView->contentInset().top}, false);
    m_tableView->resignFirstResponder();
}

int64_t MRLAlertSheetViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t section)
{
    return section == 0 ? static_cast<int64_t>(m_actions.size()) : 0;
}

// Pads the header so that few actions sit at the bottom of the screen. With a screen height of
// 200, two actions at a leading of 36 and labels of 40 in the compact spec, rows are 80 and the
// header needs 59, so it gets 120. With five actions rows are 200, so it stays 59 and the table
// scrolls. The row height used here is an estimate from the body leading.
double MRLAlertSheetViewController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t section)
{
    (void)section;
    const Spec& s = spec();
    const double H = ui::Screen::mainScreen()->bounds().height();
    double leading = _ZUICLeadingCalculation(ui::TextStyle::Body, 0, zuic_deviceVariant() != 0 ? 80.0 : 75.0);
    double rows = static_cast<double>(m_actions.size()) * (leading + 4.0);
    double header = m_titleLabel->frame().height() + m_messageLabel->frame().height() + 2 * s[15];
    if (rows + header < H)
        return H - rows;
    return header;
}

std::shared_ptr<ui::View> MRLAlertSheetViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                       int64_t section)
{
    if (section != 0)
        return {};
    const double W = ui::Screen::mainScreen()->bounds().width();
    double height = tableViewHeightForHeaderInSection(table, section);
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, W, height});
    double labels = m_titleLabel->frame().height() + m_messageLabel->frame().height();
    // The container is exactly as high as both labels and is centred in the header, so padding is
    // shared evenly: labels of 40 in a header of 120 start at 40. The same two labels go into a
    // new container on each call.
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, W, labels});
    container->addSubview(m_titleLabel);
    container->addSubview(m_messageLabel);
    container->setCenter({W / 2, height / 2});
    header->addSubview(container);
    return header;
}

double MRLAlertSheetViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    if (path.row < 0 || path.row >= static_cast<int64_t>(m_actions.size()))
        return 0;
    const auto& item = m_actions[static_cast<size_t>(path.row)];
    double width = table.bounds().width();
    // Custom content is measured one point narrower than the table and its row gets one point more
    // height. It replaces the title, so neither the title's height nor entry 19 is counted.
    if (const auto& content = item->contentView())
        return content->sizeThatFits({width - 1.0, kLargest}).height + 1.0;
    return ZUICActionSheetCell::heightForRowWithTitle(item->title(), item->accessoryView(), width) + spec()[19];
}

std::shared_ptr<ui::TableViewCell> MRLAlertSheetViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                             const ui::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<ZUICActionSheetCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell)
        cell = std::make_shared<ZUICActionSheetCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    if (path.row < 0 || path.row >= static_cast<int64_t>(m_actions.size()))
        return cell;
    const auto& item = m_actions[static_cast<size_t>(path.row)];
    bool custom = item->contentView() != nullptr;
    // A dequeued cell still carries the state of its former row, so each property is set on every
    // pass, also to null or false. Custom content suppresses the accessory and the title.
    cell->setCustomContentView(item->contentView());
    cell->setLeftAccessoryView(custom ? nullptr : item->accessoryView());
    cell->setAccessoryTitle(custom ? std::nullopt : std::optional<std::string>(item->title()));
    cell->setAccessoryTitleAlignment(item->titleAlignment());
    cell->setBlendsContent(item->style() == ZUICActionSheetItem::kStyleBlend);
    cell->setDestructive(item->style() == ZUICActionSheetItem::kStyleDestructive);
    cell->setSelected(item->isSelected(), false);
    cell->setEnabled(item->isEnabled());
    cell->setLoading(item->isLoading());
    // Selects the row in the table as well, so that the table's own selection agrees with the
    // item's flag after a reload.
    if (item->isSelected())
        table.selectRowAtIndexPath(path, true);
    return cell;
}

std::optional<ui::IndexPath> MRLAlertSheetViewController::tableViewWillSelectRowAtIndexPath(ui::TableView&,
                                                                                          const ui::IndexPath& path)
{
    auto d = delegate();
    if (d && d->respondsToWillTapAction())
        d->actionSheetControllerWillTapActionAtIndexPath(*this, path);
    // Returning the path unchanged lets the selection go ahead; the delegate is told of the tap
    // but cannot refuse it.
    return path;
}

void MRLAlertSheetViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    if (path.row < 0 || path.row >= static_cast<int64_t>(m_actions.size()))
        return;
    // Held by value because the handler may call setActions, which replaces m_actions and would
    // leave a reference into it dangling.
    auto item = m_actions[static_cast<size_t>(path.row)];
    m_lastSelectedIndexPath = path;
    if (item->actionHandler())
        item->actionHandler()(item);
    if (!item->shouldRemainSelected())
        table.deselectRowAtIndexPath(path, true);
    // The flag is settled after the handler has run, so it overrides a selected state the handler
    // set. The delegate hears of the tap last, when item and table are already up to date.
    item->setSelected(item->shouldRemainSelected());
    auto d = delegate();
    if (d && d->respondsToDidTapAction())
        d->actionSheetControllerDidTapActionAtIndexPath(*this, path);
}

void MRLAlertSheetViewController::tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    // Clears the item's flag, otherwise the next reload would select the row again.
    if (path.row >= 0 && path.row < static_cast<int64_t>(m_actions.size()))
        m_actions[static_cast<size_t>(path.row)]->setSelected(false);
}

std::shared_ptr<ui::AnimationSpring> MRLAlertSheetViewController::slideAnimation(ui::Point from, ui::Point to)
{
    const Spec& s = spec();
    auto animation = ui::AnimationSpring::create("position");
    // The finished animation has to stay on the layer, because animationDidStop recognises a slide
    // by looking it up under its key. It is removed there by hand.
    animation->setRemovedOnCompletion(false);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setTimingFunction(ui::AnimationTimingFunction::create(0.3, 0.003, 0.536, 0.944));
    animation->setDuration(s[0]);
    animation->setMass(s[2]);
    animation->setStiffness(s[3]);
    animation->setDamping(s[1]);
    animation->setInitialVelocity(s[4]);
    animation->setDelegate(self());
    return animation;
}

void MRLAlertSheetViewController::animatePresentationWithCompletion(std::function<void()> completion)
{
    // The background and content views are created in viewDidLoad, so the view must be loaded
    // before they are used.
    loadViewIfNeeded();
    {
        std::lock_guard lock(m_handlerMutex);
        // Stored before the slide is added, so that it is in place when the animation stops.
        m_presentationCompletionHandler = std::move(completion);
    }
    const Spec& s = spec();
    auto background = m_backgroundView;
    float alpha = s[11];
    ui::View::animate(s[10], s[14], 0x10000, [background, alpha] { background->setAlpha(alpha); });

    const double H = ui::Screen::mainScreen()->bounds().height();
    ui::Rect frame = m_contentView->frame();
    m_contentView->setFrame({frame.x(), H, frame.width(), frame.height()});
    ui::Rect bounds = m_contentView->bounds();
    // Positions are view centres. With a screen and content height of 200 and a width of 100, the
    // slide runs from (50, 300), just below the screen, to (50, 100).
    ui::Point from{bounds.width() * 0.5, H + bounds.height() * 0.5};
    ui::Point to{bounds.width() * 0.5, bounds.height() * 0.5};
    m_slideInAnimation = slideAnimation(from, to);
    m_contentView->layer()->addAnimation(m_slideInAnimation, kSlideInKey);
    // The animation changes only what is displayed, so the view itself is put at the end point.
    // Without this it would jump back below the screen once the animation is removed.
    m_contentView->setCenter(to);
}

void MRLAlertSheetViewController::animateDismissalWithCompletion(std::function<void()> completion)
{
    loadViewIfNeeded();
    {
        std::lock_guard lock(m_handlerMutex);
        m_dismissalCompletionHandler = std::move(completion);
    }
    const Spec& s = spec();
    // The weak pointer keeps the fade from prolonging the sheet's life, while the background is
    // held strongly so that it can be removed even if the sheet has gone.
    std::weak_ptr<MRLAlertSheetViewController> weak = self();
    auto background = m_backgroundView;
    ui::View::animate(
        s[10], s[14], 0x10000, [background] { if (background) background->setAlpha(0.0); },
        [weak, background](bool) {
            if (background)
                background->removeFromSuperview();
            // The member is cleared only if it still holds the view this fade was started for. A
            // later dismissal then finds no background, which is why both blocks test for it.
            if (auto me = weak.lock(); me && me->m_backgroundView == background)
                me->m_backgroundView.reset();
        });
    const double H = ui::Screen::mainScreen()->bounds().height();
    ui::Rect bounds = m_contentView->bounds();
    ui::Point from{bounds.width() * 0.5, bounds.height() * 0.5};
    ui::Point to{bounds.width() * 0.5, H + bounds.height() * 0.5};
    m_slideOutAnimation = slideAnimation(from, to);
    m_contentView->layer()->addAnimation(m_slideOutAnimation, kSlideOutKey);
    m_contentView->setCenter(to);
}

// An interrupted slide is treated like a completed one, so its handler runs too. An animation
// found under neither key is ignored.
void MRLAlertSheetViewController::animationDidStop(const std::shared_ptr<ui::Animation>& animation, bool finished)
{
    (void)finished;
    if (!m_contentView || !animation)
        return;
    auto layer = m_contentView->layer();
    auto finish = [&](const char* key, std::function<void()>& handler, std::shared_ptr<ui::AnimationSpring>& running) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_handlerMutex);
            // The handler is taken out under the lock but called outside it, so it may read the
            // handlers or start another slide without deadlock. Taking it out also means it runs
            // once. A moved-from std::function has an unspecified value, hence the explicit null.
            call = std::move(handler);
            handler = nullptr;
        }
        if (call)
            call();
        layer->removeAnimationForKey(key);
        if (running)
            running->setDelegate({});
    };
    if (animation == layer->animationForKey(kSlideInKey))
        finish(kSlideInKey, m_presentationCompletionHandler, m_slideInAnimation);
    else if (animation == layer->animationForKey(kSlideOutKey))
        finish(kSlideOutKey, m_dismissalCompletionHandler, m_slideOutAnimation);
}
