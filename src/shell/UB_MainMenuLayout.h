#pragma once
// The two layouts of the main menu, built in code: the portrait one stacks
// the main buttons in one column and the options in one column; the
// landscape one sets the main buttons in a two-by-two grid and the options in
// two columns. Both carry the same widgets under the same names (the
// UB_MainMenuUI field names, plus the buttons "Btn_Camera",
// "Btn_VideoFiles", "Btn_PhotoFiles", "Btn_Options", "Btn_Home", "Btn_Quit",
// "Btn_OptionOK", "Btn_OptionCancel", "Btn_AskRateOK", "Btn_AskRateCancel"),
// bound to the component's handlers.
class UB_MainMenuUI;

// Builds the layout of `menu` (portrait or landscape, as it was made) on its
// canvas and sets its control fields.
void BuildMainMenuLayout(UB_MainMenuUI& menu);
