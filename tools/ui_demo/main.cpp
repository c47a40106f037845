/*
 * Shows one fixed-border window holding a white label and a button. Each click increases a counter
 * and rewrites the label. When the first argument gives a path, each click also appends a "click"
 * line to that file. The program runs until the window closes, and an exception prints its message
 * and exits with 1.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ui/forms.h"
#include "platform/ui/std_controls.h"

using namespace platform;

int main(int argc, char** argv)
{
    const std::string log = argc > 1 ? argv[1] : "";
    try {
        TForm* form = nullptr;
        Application().CreateForm(form);
        form->SetCaption("UI demo");
        form->SetBorderStyle(bsSingle);
        form->SetBounds(40, 40, 320, 200);
        form->SetColor(0x402010);

        auto* title = new TLabel(form);
        title->SetParent(form);
        title->SetBounds(20, 20, 280, 30);
        title->Font()->SetColor(clWhite);
        title->Font()->SetSize(14);
        title->SetTransparent(true);
        title->SetCaption("Click the button");

        auto* button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(100, 100, 120, 40);
        button->SetCaption("Press me");
        int clicks = 0;
        // The lambda captures by reference, which holds because clicks, title and log outlive
        // Application().Run().
        button->OnClick = [&](TObject*) {
            ++clicks;
            title->SetCaption("Clicked " + std::to_string(clicks) + " time(s)");
            if (!log.empty())
                std::ofstream(log, std::ios::app) << "click\n";
        };
        Application().Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ui_demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
