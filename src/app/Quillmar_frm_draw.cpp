// The drawing board on the stage and its tools in the side menu's panel.
#include "Quillmar_frm.h"

#include "drawing/DrawingBoard.h"
#include "drawing/DrawingBoardWidgets.h"

void Quillmar_frm::buildDrawing()
{
    m_board = std::make_unique<DrawingBoard>(&cdlColor);
    // The board takes the place the stage kept for it, behind the slides.
    QWidget *placeholder = picPaint;
    m_boardUi = std::make_unique<DrawingBoardUi>(*m_board, Picture1, Picture2);
    picPaint = m_boardUi->picPaint;
    picPaint->setGeometry(placeholder->geometry());
    picPaint->stackUnder(slide_img_back);
    picPaint->hide();
    delete placeholder;
}

void Quillmar_frm::DrawPrepare()
{
    m_board->DrawPrepare();
}
