#pragma once

class QAbstractButton;
class QWidget;

// Return or Enter pressed anywhere inside an area (a frame, a tab page) presses the area's
// button, as a dialog's default button does. A focused push button inside the area is pressed
// instead, and keys meant for a grid's cell editor are left alone. Only a visible, enabled
// button is pressed, so the button of a hidden tab never answers.
void enterPresses(QWidget *area, QAbstractButton *button);
