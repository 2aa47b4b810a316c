// platform/UI/TableView.h
#pragma once
#include <UI/ScrollView.h>
#include <UI/TableViewCell.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TableView;

struct IndexPath {
    int64_t section = 0;
    int64_t row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int64_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int64_t tableViewNumberOfRowsInSection(TableView&, int64_t section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A negative answer means "the table's rowHeight".
    virtual double tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return -1; }
    // Before a tapped row is selected: the row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& path) { return path; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int64_t section) { (void)section; return {}; }
    virtual double tableViewHeightForHeaderInSection(TableView&, int64_t section) { (void)section; return -1; }
};

enum class TableViewStyle { Plain = 0, Grouped = 1 };

// Rows of cells stacked top to bottom in sections, each section after its optional header. Only the rows in
// view have cells; a cell scrolled away goes back to its identifier's pool for dequeueReusableCell.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> ds);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }
    void setTableDelegate(std::shared_ptr<TableViewDelegate> delegate);   // also the scroll delegate (weakly held)

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h) { m_rowHeight = h; setNeedsLayout(); }
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on);

    void registerCell(const std::string& identifier, CellFactory factory);
    // A pooled cell (after prepareForReuse) or a new one from the registered factory; absent when neither.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);

    void reloadData();
    int64_t numberOfSections() const { return static_cast<int64_t>(m_rows.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path) const;   // visible rows only
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForRowAtPoint(const Point& point) const;   // content coordinates
    Rect rectForRowAtIndexPath(const IndexPath& path) const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated);   // no delegate call
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    // The wearer tapped a point (content coordinates): selects its row and tells the delegate.
    void tapAtPoint(const Point& point);

    void layoutSubviews() override;
    // A finger that goes down on a row and lifts near where it went down taps that row.
    void touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;
    void touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event) override;

private:
    void ensureData();
    void placeRows();

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = 44;
    bool m_allowsSelection = true;
    bool m_dataLoaded = false;
    std::vector<int64_t> m_rows;                   // rows per section
    std::vector<double> m_headerHeights;           // per section
    std::vector<std::vector<double>> m_rowTops;    // per section and row, content y
    std::vector<std::vector<double>> m_rowHeights;
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pool;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<int64_t, std::shared_ptr<View>> m_headers;
    std::optional<IndexPath> m_selected;
    std::optional<Point> m_touchStart;   // content coordinates
};

}
