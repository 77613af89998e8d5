#pragma once
// The window by keyboard: Tab walks the controls (not the grid's cells), Return on a
// focused button clicks it, Up/Down in 特征开始列 step the column, and the main
// commands have shortcuts, shown in their tooltips. The page control's own keys do
// nothing: pages change only through the commands.
namespace matfit {

class TfrmMain;

/// Sets up `window`'s keyboard use; run once by its constructor.
void setUpKeyboard(TfrmMain& window);

}  // namespace matfit
