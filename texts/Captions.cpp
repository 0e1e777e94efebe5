/*
 * Turns a dialog field or a message kind into its fixed Czech string, by a switch that returns a
 * pointer to a literal, so the caller has nothing to free. A value that matches no case gives an
 * empty string, not null.
 */
#include "Captions.h"

namespace Captions {

const char* FieldLabel(TField field)
{
    switch (field) {
    case TField::Host:
        return "&Host:";
    case TField::User:
        return "&User:";
    case TField::Password:
        return "&Password:";
    case TField::Database:
        return "&Name:";
    case TField::MaxSegment:
        return "M&ax. velikost segmentu souboru (B):";
    case TField::MinZip:
        return "Min. &velikost souboru pro zipování (B):";
    }
    return "";
}

const char* Title(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return "Varování";
    case MessageKind::Error:
        return "Chyba";
    case MessageKind::Information:
        return "Informace";
    case MessageKind::Confirmation:
        return "Potvrzení";
    case MessageKind::Plain:
        break;
    }
    return "";
}

} // namespace Captions
