#pragma once

// Why an operation failed, with the number the user is shown. Whatever can fail returns a
// Result (Result.h) that holds it; success is never a number, so no number the user is shown can
// be mistaken for it.
namespace base {

class Failure
{
public:
    enum class Reason {
        // The system refused; the number is its own (errno, GetLastError()).
        System,
        // A read reached the end of the file before it had all it needed.
        EndOfFile,
        // A write stored fewer bytes than it was given (a full disk).
        ShortWrite,
        // Refused before reading: a FIFO, a device or anything else that is no regular file.
        NotARegularFile,
        // Larger than what was asked for: a file larger than any settings file.
        TooLarge,
        // A lock that another process holds.
        Busy,
        // A replacement could not keep what the file is (its folder takes no new file, or the
        // new file could not be given the old one's owner, permissions or attributes); the file
        // itself may still be written in place.
        NotReplaceable,
        // The name leads to another file than the one it was checked to be.
        NotTheFile,
        // A symbolic link (a reparse point on Windows) where links are not followed.
        Link,
        // Another program holds the file open without sharing it for writing (Windows).
        InUse,
        // A name longer than the system allows (the whole path or one of its parts).
        NameTooLong,
        // The user declined what the system asked them (the prompt for an administrator's
        // rights).
        Cancelled,
        // Anything else, such as running out of memory.
        Unexpected,
    };

    static Failure EndOfFile() { return Failure(Reason::EndOfFile, 100); }
    static Failure ShortWrite() { return Failure(Reason::ShortWrite, 101); }
    static Failure Unexpected() { return Failure(Reason::Unexpected, 0); }
    // A reason of dbsetup's own that the platform tells with one of the system's numbers.
    static Failure WithSystemNumber(Reason reason, int number) { return Failure(reason, number); }

    Reason Why() const { return reason_; }
    // The number the user is shown: the system's error number; 100 for the end of the file, 101
    // for a short write, 0 for an unexpected error.
    int Number() const { return number_; }
    // Whether a file was refused for what it is rather than for what the system said: such a file
    // is neither read nor written.
    bool RefusedReading() const
    {
        return reason_ == Reason::NotARegularFile || reason_ == Reason::TooLarge;
    }

    friend bool operator==(const Failure&, const Failure&) = default;

private:
    Failure(Reason reason, int number) : reason_(reason), number_(number) {}

    Reason reason_;
    int number_;
};

} // namespace base
