#pragma once

#include "MessagesCZ.h"

#include <QDialog>
#include <QLabel>
#include <array>

class QPushButton;
class QScreen;

// Label1 of the message box. It draws its text exactly as it measures it: breaks between words
// within the measuring width, expanded tabs, "&" as the accelerator prefix ("&&" for one
// ampersand) and CR, LF or CR LF as line ends. An empty text takes the room of one space.
class MessageLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // The size the text needs within wrapWidth; the width is kept for drawing.
    QSize Measure(int wrapWidth);
    // The text as shown, for a screen reader: lines ended by LF, no access key marks.
    QString SpokenText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString DisplayText() const;
    int wrapWidth_ = QWIDGETSIZE_MAX;
};

// The message box. The constructor builds the form as designed; Prepare fills it for one message.
class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);

    // Sets the text, title, picture and buttons and lays the box out, centred on the primary
    // screen. On a screen of another scaling it is laid out again where it is.
    void Prepare(const QString& text, MessageKind kind, MessageButtons buttons);

    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QPushButton* BitBtn7;
    QPushButton* BitBtn8;
    QPushButton* BitBtn9;
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Image3;
    QLabel* Image4;
    MessageLabel* Label1;

public slots:
    void BitBtn9Click();
    // Closing from the title bar ends the box as Storno does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QPushButton*, 9> Buttons() const;
    bool PressAccessKey(const QString& key);
    // Takes the font of the ratio and, once there is a message, lays the box out in it.
    void ApplyRatio(qreal devicePixelRatio);
    // Sizes the box to its text in the current font, breaking lines within what the screen
    // holds; returns the new client size.
    QSize LayOut(const QScreen& screen);

    MessageButtons buttons_ = MessageButtons::None;
    bool prepared_ = false;
    QPushButton* cancelButton_ = nullptr;
};
