#pragma once

// Why an operation failed, with the number the user is shown. Whatever can fail returns a
// Result (Result.h) that holds it; success is never a number, so no number the user is shown can
// be mistaken for it.
namespace platform {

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
        // Refused before reading: larger than any settings file (kMaxSettingsFileSize).
        TooLarge,
        // A lock that another process holds.
        Busy,
        // Anything else, such as running out of memory.
        Unexpected,
    };

    // The system's error number. A system that failed without saying why (0) gives Unexpected.
    static Failure System(int number)
    {
        return number != 0 ? Failure(Reason::System, number) : Unexpected();
    }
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

} // namespace platform
