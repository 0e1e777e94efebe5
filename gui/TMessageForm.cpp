#include "TMessageForm.h"

#include "Captions.h"
#include "FormFont.h"
#include "MessageLayout.h"
#include "Pictures.h"
#include "ScaleWatcher.h"
#include "SpokenText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::TextExpandTabs;
constexpr int kUnlimitedHeight = 1 << 20;

struct ButtonDesign
{
    const char* name;
    const char* caption; // UTF-8
    ModalResult result;
    Picture glyph;
};

constexpr std::array<ButtonDesign, MessageLayout::kButtonCount> kButtonDesign = {{
    {"BitBtn1", Captions::kYes, ModalResult::Yes, Picture::OkGlyph},
    {"BitBtn2", Captions::kNo, ModalResult::No, Picture::NoGlyph},
    {"BitBtn3", Captions::kOk, ModalResult::OK, Picture::OkGlyph},
    {"BitBtn4", Captions::kCancel, ModalResult::Cancel, Picture::CancelGlyph},
    {"BitBtn5", Captions::kAbort, ModalResult::Abort, Picture::CancelGlyph},
    {"BitBtn6", Captions::kRetry, ModalResult::Retry, Picture::RetryGlyph},
    {"BitBtn7", Captions::kIgnore, ModalResult::Ignore, Picture::IgnoreGlyph},
    {"BitBtn8", Captions::kAll, ModalResult::All, Picture::AllGlyph},
    {"BitBtn9", Captions::kHelp, ModalResult::None, Picture::HelpGlyph},
}};

QPushButton* MakeButton(QDialog* form, int index)
{
    const ButtonDesign& design = kButtonDesign[static_cast<std::size_t>(index)];
    auto* button = new QPushButton(QString::fromUtf8(design.caption), form);
    button->setObjectName(QString::fromLatin1(design.name));
    button->setIcon(Pictures::PictureIcon(design.glyph));
    button->setIconSize(QSize(18, 18));
    button->resize(MessageLayout::kButtonSize);
    button->setAutoDefault(true);
    button->hide();
    if (design.result != ModalResult::None)
        QObject::connect(button, &QPushButton::clicked, form,
                         [form, result = design.result] { form->done(static_cast<int>(result)); });
    return button;
}

// Every picture shows at the same place; which one shows depends on the kind of message.
QLabel* MakePicture(QWidget* parent, const char* name, Picture picture)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(QRect(MessageLayout::kPicturePos, QSize(32, 32)));
    image->setPixmap(Pictures::PictureIcon(picture).pixmap(QSize(32, 32)));
    image->hide();
    return image;
}

} // namespace

QString MessageLabel::DisplayText() const
{
    QString shown = text();
    if (shown.isEmpty())
        return QStringLiteral(" ");
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString MessageLabel::SpokenText() const
{
    return SpokenText::WithoutMnemonics(DisplayText().trimmed());
}

QSize MessageLabel::Measure(int wrapWidth)
{
    wrapWidth_ = wrapWidth;
    return fontMetrics()
        .boundingRect(QRect(0, 0, wrapWidth, kUnlimitedHeight), kTextFlags, DisplayText())
        .size();
}

void MessageLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Breaking at the measuring width keeps the measured lines: a word wider than that makes the
    // label wider, and at the label's width the lines above it would take more words.
    painter.drawText(QRect(0, 0, wrapWidth_, height()), kTextFlags, DisplayText());
}

TMessageForm::TMessageForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    // The box may be the only window, while the main form is still being built; closing it must
    // not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setBackgroundRole(QPalette::Button);

    BitBtn1 = MakeButton(this, 0);
    BitBtn2 = MakeButton(this, 1);
    BitBtn3 = MakeButton(this, 2);
    BitBtn4 = MakeButton(this, 3);
    BitBtn5 = MakeButton(this, 4);
    BitBtn6 = MakeButton(this, 5);
    BitBtn7 = MakeButton(this, 6);
    BitBtn8 = MakeButton(this, 7);
    BitBtn9 = MakeButton(this, 8);
    BitBtn3->setDefault(true);
    connect(BitBtn9, &QPushButton::clicked, this, &TMessageForm::BitBtn9Click);

    Image1 = MakePicture(this, "Image1", Picture::InformationIcon);
    Image2 = MakePicture(this, "Image2", Picture::ErrorIcon);
    Image3 = MakePicture(this, "Image3", Picture::WarningIcon);
    Image4 = MakePicture(this, "Image4", Picture::QuestionIcon);

    Label1 = new MessageLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);

    new ScaleWatcher(this, [this](qreal ratio) { ApplyRatio(ratio); });
}

std::array<QPushButton*, 9> TMessageForm::Buttons() const
{
    return {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8, BitBtn9};
}

void TMessageForm::Prepare(const QString& text, MessageKind kind, MessageButtons buttons)
{
    Label1->setText(text);
    QLabel* picture = nullptr;
    switch (kind) {
    case MessageKind::Warning:
        picture = Image3;
        break;
    case MessageKind::Error:
        picture = Image2;
        break;
    case MessageKind::Information:
        picture = Image1;
        break;
    case MessageKind::Confirmation:
        picture = Image4;
        break;
    default: // Plain, and whatever lies above it
        break;
    }
    const QString title = QString::fromUtf8(Captions::Title(kind));
    setWindowTitle(title);
    // A screen reader names the box by its title and reads the message as its description and as
    // the text of the label.
    Label1->setAccessibleName(Label1->SpokenText());
    setAccessibleDescription(Label1->SpokenText());
    for (QLabel* image : {Image1, Image2, Image3, Image4})
        image->setVisible(image == picture);
    // The picture says what the title says; unnamed, it would be heard as a nameless graphic.
    if (picture != nullptr)
        picture->setAccessibleName(title);

    buttons_ = buttons;
    const auto all = Buttons();
    QPushButton* first = nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i]->setVisible(Holds(buttons, MessageLayout::kButtonBits[i]));
        if (all[i]->isVisibleTo(this) && !first)
            first = all[i];
    }
    // Esc presses Storno; without it Ne; and OK only when it is the one thing asked for (the bits
    // that show no button count, so that such a box has no Esc answer).
    if (Holds(buttons, MessageButtons::Cancel))
        cancelButton_ = BitBtn4;
    else if (Holds(buttons, MessageButtons::No))
        cancelButton_ = BitBtn2;
    else if (buttons == MessageButtons::OK)
        cancelButton_ = BitBtn3;
    else
        cancelButton_ = nullptr;
    if (first)
        first->setFocus();

    prepared_ = true;
    const QScreen& primary = *QGuiApplication::primaryScreen();
    const QSize clientSize = LayOut(primary);
    // Some platforms know the frame of a window once it exists, others only once it is shown.
    create();
    const QMargins frame = windowHandle()->frameMargins();
    const QSize outer =
        clientSize + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect screen = primary.geometry();
    move(screen.topLeft() + MessageLayout::CentredPos(outer, screen.size()));
}

void TMessageForm::ApplyRatio(qreal devicePixelRatio)
{
    setFont(MessagesCZ::FormFont(devicePixelRatio));
    if (prepared_)
        LayOut(*screen());
}

QSize TMessageForm::LayOut(const QScreen& screen)
{
    // The text is measured in the label's own font, the one it is drawn in.
    const QSize textSize =
        Label1->Measure(MessageLayout::TextWidthLimit(screen.geometry().width()));
    const MessageLayout::Geometry geometry = MessageLayout::LayOut(textSize, buttons_);
    const auto all = Buttons();
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i]->move(geometry.buttonPos[i]);
    Label1->setGeometry(geometry.textRect);
    setFixedSize(geometry.clientSize);
    return geometry.clientSize;
}

void TMessageForm::BitBtn9Click()
{
    MessagesCZ::ShowHelpContext(MessagesCZ::HelpContextId);
}

void TMessageForm::reject()
{
    done(static_cast<int>(ModalResult::Cancel));
}

bool TMessageForm::PressAccessKey(const QString& key)
{
    if (key.size() != 1 || !key.at(0).isLetterOrNumber())
        return false;
    const QKeySequence wanted(
        QKeyCombination(Qt::AltModifier, Qt::Key(key.at(0).toUpper().unicode())));
    std::vector<QPushButton*> matches;
    for (QPushButton* button : Buttons()) {
        if (button->isVisible() && QKeySequence::mnemonic(button->text()) == wanted)
            matches.push_back(button);
    }
    if (matches.empty())
        return false;
    if (matches.size() == 1) {
        matches.front()->setFocus(Qt::ShortcutFocusReason);
        matches.front()->click();
        return true;
    }
    // A key shared by several buttons only moves the focus among them, as Alt with it does.
    auto current = std::find(matches.begin(), matches.end(), focusWidget());
    auto next =
        (current == matches.end() || current + 1 == matches.end()) ? matches.begin() : current + 1;
    (*next)->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TMessageForm::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        // Without a cancel button Esc does nothing; it must not reject the dialog either.
        if (cancelButton_)
            cancelButton_->click();
        return;
    }
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
    // Only buttons take the focus here, so a plain letter is an access key, as in Windows dialogs.
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers == Qt::NoModifier && PressAccessKey(event->text()))
        return;
    QDialog::keyPressEvent(event);
}
