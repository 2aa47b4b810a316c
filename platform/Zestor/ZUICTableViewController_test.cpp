/*
 * Tests the table screen, the action sheet's cell and the text leading helpers. The table test
 * drives a small list screen through a real navigation stack and window, so loading, appearing and
 * reloading happen as they do in use. The cell tests compare heights and colours with the
 * framework's layout. Tests that replace shared state, the application or the device identity,
 * reset it at their end so that the next test does not inherit it.
 */
#include <Hardware/DeviceIdentity.h>
#include <UI/Application.h>
#include <UI/Font.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <Zestor/ZUICActionSheetCell.h>
#include <Zestor/ZUICHyphenatedLabel.h>
#include <Zestor/ZUICLayout.h>
#include <Zestor/ZUICNavigationController.h>
#include <Zestor/ZUICTableViewController.h>
#include <gtest/gtest.h>

namespace {

// A history-like screen: one row per entry, a registered cell kind, no selection.
class ListScreen : public ZUICTableViewController {
public:
    // Both data-source methods read this vector, so after a change the table must reload before it
    // asks for rows again.
    std::vector<std::string> entries;
    void viewDidLoad() override
    {
        // The kind is registered before the first row is asked for; the cell method dequeues it by
        // the same "Row" name.
        tableView()->registerCell("Row", [](const std::string& id) {
            return std::make_shared<ZUICTableViewCell>(ui::TableViewCellStyle::Subtitle, id);
        });
        tableView()->setAllowsSelection(false);
    }
    int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override
    {
        return static_cast<int64_t>(entries.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("Row", path);
        // The index is in range as long as the table's row count comes from the current entries.
        cell->textLabel()->setText(entries[static_cast<size_t>(path.row)]);
        return cell;
    }
};

}

TEST(TableViewController, ItsTableAsksTheControllerAndReloadsWhenTheScreenAppears)
{
    auto list = std::make_shared<ListScreen>();
    list->entries = {"Suite A", "Suite B"};
    // The list is pushed on top of a plain root, so it can be popped and pushed again later.
    auto nav = ZUICNavigationController::initWithRootViewController(std::make_shared<ZUICViewController>());
    auto window = ui::Window::createOnMainScreen();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    nav->pushViewController(list, true);
    window->layoutIfNeeded();
    auto table = list->tableView();
    ASSERT_TRUE(table);
    // The cast matters: with several base classes the data-source part of the object can lie at
    // another address than the ListScreen itself.
    EXPECT_EQ(table->dataSource().get(), static_cast<ZUICTableViewDataSource*>(list.get()));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // Section 0, row 1 is the second entry.
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "Suite B");
    EXPECT_TRUE(cell->detailTextLabel()) << "the registered subtitle cell";

    // Entries added while the screen is away show when it appears again.
    nav->popViewController(false);
    // The same controller and table are used again. Nothing calls reloadData here, so the count of
    // 3 can only come from viewWillAppear.
    list->entries.push_back("Suite C");
    nav->pushViewController(list, false);
    window->layoutIfNeeded();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->crownInputScrollDirection(), ui::CrownScrollDirection::Vertical);
    ui::Application::resetShared();
}

TEST(ActionSheetCell, RowHeightFollowsTheTitleAndNeverDropsBelowAPlatter)
{
    // The device identity is set first because the layout depends on the device; the expected
    // platter is the regular one, 42 high.
    hw::DeviceIdentity::setShared(hw::DeviceIdentity::create(1));
    double platter = ZUICLayout::regular().buttonHeight;
    // All three heights are taken at a row width of 182, so only the title and the accessory
    // differ.
    double shortRow = ZUICActionSheetCell::heightForRowWithTitle("OK", nullptr, 182);
    double longRow = ZUICActionSheetCell::heightForRowWithTitle(
        "A title long enough to wrap over several lines of the row", nullptr, 182);
    // At 60 wide it leaves the title at most 182 - 60 = 122.
    auto accessory = std::make_shared<ui::View>(ui::Rect{0, 0, 60, 20});
    double narrowed = ZUICActionSheetCell::heightForRowWithTitle(
        "A title long enough to wrap over several lines of the row", accessory, 182);
    EXPECT_DOUBLE_EQ(shortRow, platter);
    EXPECT_GT(longRow, platter);
    // Not strictly greater: a narrower title may still wrap to the same number of lines.
    EXPECT_GE(narrowed, longRow) << "the accessory takes width from the title";
    hw::DeviceIdentity::setShared(nullptr);
}

TEST(ActionSheetCell, CustomContentHidesTheTitleAndReuseClearsEverything)
{
    ZUICActionSheetCell cell(ui::TableViewCellStyle::Default, "ActionSheetItemCellIdentifier");
    cell.setAccessoryTitle("REMOVE");
    cell.setDestructive(true);
    // Destructive rows are red; the white checked after reuse shows that the colour is reset along
    // with the flag.
    EXPECT_EQ(cell.textLabel()->textColor(), ui::Color::systemRedColor());
    auto custom = std::make_shared<ui::View>();
    cell.setCustomContentView(custom);
    EXPECT_TRUE(cell.textLabel()->isHidden());
    EXPECT_EQ(custom->superviewPointer(), cell.contentView().get());

    cell.prepareForReuse();
    EXPECT_FALSE(cell.customContentView());
    // Reuse must also detach the view from the cell. The test still holds it, so a leftover parent
    // would show here.
    EXPECT_FALSE(custom->superviewPointer());
    EXPECT_FALSE(cell.accessoryTitle());
    EXPECT_FALSE(cell.isDestructive());
    EXPECT_EQ(cell.textLabel()->textColor(), ui::Color::whiteColor());
}

TEST(LeadingCalculation, LeadingIsHeldBetweenItsBounds)
{
    // The unbounded leading is taken as two body line heights.
    double natural = 2 * ui::Font::preferredFont(ui::TextStyle::Body)->lineHeight();
    struct Case {
        double minimum, maximum, expected;
    };
    // In order: within the bounds; a maximum of 0, which sets no upper limit; raised to the
    // minimum; cut to the maximum. The third case needs natural + 10 to stay within 80.
    const Case cases[] = {{0, 80, natural}, {0, 0, natural}, {natural + 10, 80, natural + 10}, {0, natural - 5, natural - 5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(_ZUICLeadingCalculation(ui::TextStyle::Body, c.minimum, c.maximum), c.expected)
            << c.minimum << " " << c.maximum;
    ZUICHyphenatedLabel label;
    // The factor is capped at 1, so 3 reads back as 1.0.
    label.setHyphenationFactor(3);
    EXPECT_EQ(label.hyphenationFactor(), 1.0);
}
