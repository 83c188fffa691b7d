#pragma once

class DesignerWindow;

// The designer window's menus (Relatório, Editar, Organizar, Exibir) and
// tool bars (the report's tools, the grid and the document shown), each
// action bound to the window's own commands. Built once, when the window
// is made; the actions are the window's children.
class DesignerMenus {
public:
    static void build(DesignerWindow &window);

private:
    static void buildViewMenu(DesignerWindow &window);
};
