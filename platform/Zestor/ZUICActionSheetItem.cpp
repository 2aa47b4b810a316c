/*
 * Creates sheet actions from a title, a style and a handler; handlers that take no item are
 * adapted to the form that does, so the sheet calls just one kind.
 */
#include <Zestor/ZUICActionSheetItem.h>

#include <UI/View.h>

std::shared_ptr<ZUICActionSheetItem> ZUICActionSheetItem::actionWithTitle(std::string title, int64_t style,
                                                                          ActionHandler handler)
{
    return std::make_shared<ZUICActionSheetItem>(std::move(title), style, std::move(handler));
}

std::shared_ptr<ZUICActionSheetItem> ZUICActionSheetItem::actionWithTitle(std::string title, int64_t style,
                                                                          std::function<void()> handler)
{
    ActionHandler wrapped;
    // An empty handler stays empty, so the sheet's test before calling skips it; a wrapper around
    // it would look callable and throw std::bad_function_call on a tap.
    if (handler)
        wrapped = [handler = std::move(handler)](const std::shared_ptr<ZUICActionSheetItem>&) { handler(); };
    return actionWithTitle(std::move(title), style, std::move(wrapped));
}

ZUICActionSheetItem::ZUICActionSheetItem(std::string title, int64_t style, ActionHandler handler)
    : m_title(std::move(title)), m_style(style), m_handler(std::move(handler))
{
}

std::string ZUICActionSheetItem::description() const
{
    return "<ZUICActionSheetItem \"" + m_title + "\" style " + std::to_string(m_style) + ">";
}
