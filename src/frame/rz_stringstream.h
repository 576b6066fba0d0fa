// The library's wide output string stream: a growable UTF-16 buffer that
// grows geometrically, so that writing a whole document unit by unit costs
// amortised constant time per unit.
//
// Growth rule: with the allocation increment inc (initially 32) and the
// current size old, the next size is inc + old while inc > old, otherwise
// 2 * old + 1: 32, 65, 131, 263, 527, ...
#ifndef RZXML2_FRAME_RZ_STRINGSTREAM_H
#define RZXML2_FRAME_RZ_STRINGSTREAM_H

#include <algorithm>
#include <cstddef>
#include <ios>
#include <limits>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace rzxml_private {

// Holds the text in one heap block and lets a standard output stream write into it. The stream
// class owns its buffer object and hands it to the base stream; units go into the free room of the
// put area, and overflow or xsputn calls Grow when that room is used up. The put and get areas
// point into the block at begin_, so they are set anew whenever the block is replaced. highWater_
// is brought up to date lazily, so code that needs the true end of the text compares it with
// pptr() first.
template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class rz_basic_stringbuf : public std::basic_streambuf<CharT, Traits> {
public:
    using char_type = CharT;
    using traits_type = Traits;
    using int_type = typename Traits::int_type;
    using pos_type = typename Traits::pos_type;
    using off_type = typename Traits::off_type;
    using allocator_type = Alloc;
    using string_type = std::basic_string<CharT, Traits, Alloc>;

    static constexpr std::size_t kInitialIncrement = 32;
    static constexpr std::size_t kMaxFirstIncrement = 512;

    explicit rz_basic_stringbuf(std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
        : mode_(ModeFor(mode)) {}

    explicit rz_basic_stringbuf(const string_type& text,
                                std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
        : mode_(ModeFor(mode)) {
        // mode_ must be set before this call, because str decides from it which of the get and put
        // areas to open.
        str(text);
    }

    // The object owns a raw block and its stream areas point into it; a memberwise copy would
    // release the same block twice.
    rz_basic_stringbuf(const rz_basic_stringbuf&) = delete;
    rz_basic_stringbuf& operator=(const rz_basic_stringbuf&) = delete;

    ~rz_basic_stringbuf() override { FreeBuffer(); }

    // Everything written so far (writable buffer), else the readable area.
    string_type str() const {
        if (!(mode_ & kConstant) && this->pbase() != nullptr) {
            // The end is the larger of the two pointers: after plain writes pptr() is ahead, after
            // a seek backwards highWater_ is. With 10 units written, a seek to 3 and one more
            // unit, the result still has 10 units.
            const CharT* end = std::max<const CharT*>(this->pptr(), highWater_);
            return string_type(static_cast<const CharT*>(this->pbase()), end);
        }
        if (!(mode_ & kNoRead) && this->eback() != nullptr) {
            return string_type(static_cast<const CharT*>(this->eback()),
                               std::max<const CharT*>(this->egptr(), highWater_));
        }
        return string_type();
    }

    // Replaces the contents with text; writing continues behind it.
    void str(const string_type& text) {
        FreeBuffer();
        inc_ = kInitialIncrement;
        // Empty text leaves no block at all; the next write then allocates the first 32 units.
        if (text.empty()) return;
        const std::size_t size = text.size();
        CharT* buffer = AllocTraits::allocate(alloc_, size);
        Traits::copy(buffer, text.data(), size);
        begin_ = buffer;
        size_ = size;
        mode_ |= kAllocated;
        highWater_ = buffer + size;
        if (!(mode_ & kNoRead)) this->setg(buffer, buffer, buffer + size);
        // The put area is exactly as long as the text and the position is at its end, so the next
        // write has to grow. Text of 10 units gives a next size of 32 + 10 = 42.
        if (!(mode_ & kConstant)) {
            this->setp(buffer, buffer + size);
            this->pbump(static_cast<int>(size));
        }
    }

    // Size of the current buffer in code units (0 before the first write).
    std::size_t capacity() const { return size_; }

protected:
    int_type overflow(int_type c = Traits::eof()) override {
        // An eof argument carries no unit to store, so success is reported without growing.
        if (Traits::eq_int_type(c, Traits::eof())) return Traits::not_eof(c);
        if (this->pptr() != nullptr && this->pptr() < this->epptr()) {
            *this->pptr() = Traits::to_char_type(c);
            this->pbump(1);
            return c;
        }
        if (mode_ & kConstant) return Traits::eof();
        // Grow keeps the put offset, so pptr() is valid afterwards and points at the first free
        // unit, even if there was no block before.
        Grow(NextSize(size_));
        *this->pptr() = Traits::to_char_type(c);
        this->pbump(1);
        return c;
    }

    // Writes a run in one piece, growing the buffer by as many steps of the
    // growth rule as the run needs.
    std::streamsize xsputn(const CharT* s, std::streamsize n) override {
        if (n <= 0) return 0;
        // A read-only buffer has no put area, so the base version ends up in overflow, which
        // refuses the unit, and 0 is returned.
        if (mode_ & kConstant) return std::basic_streambuf<CharT, Traits>::xsputn(s, n);
        const std::size_t count = static_cast<std::size_t>(n);
        const std::size_t used = this->pptr() ? static_cast<std::size_t>(this->pptr() - this->pbase()) : 0;
        const std::size_t room = this->pptr() ? static_cast<std::size_t>(this->epptr() - this->pptr()) : 0;
        if (count > room) {
            std::size_t size = size_;
            // The final size is worked out first so that the contents move only once. With size
            // 32, 30 units used and a run of 50, 65 leaves room for just 35, so the step to 131 is
            // taken and Grow runs once with 131.
            do {
                size = NextSize(size);
            } while (size - used < count);
            Grow(size);
        }
        Traits::copy(this->pptr(), s, count);
        AdvancePut(count);
        return n;
    }

    int_type pbackfail(int_type c = Traits::eof()) override {
        // At the start of the get area, or without one, there is no earlier position to return to.
        if (this->gptr() == nullptr || this->gptr() <= this->eback()) return Traits::eof();
        if (Traits::eq_int_type(c, Traits::eof())) {
            this->gbump(-1);
            return Traits::not_eof(c);
        }
        // Putting back the unit that is already there only moves the position, so it works on a
        // read-only buffer too; a different unit is written over the old one and needs a writable
        // buffer.
        if (Traits::eq(Traits::to_char_type(c), this->gptr()[-1])) {
            this->gbump(-1);
            return c;
        }
        if (mode_ & kConstant) return Traits::eof();
        this->gbump(-1);
        *this->gptr() = Traits::to_char_type(c);
        return c;
    }

    int_type underflow() override {
        if (this->gptr() == nullptr || (mode_ & kNoRead)) return Traits::eof();
        UpdateHighWater();
        // Writing does not move the end of the get area. Extending it to highWater_ here makes
        // units written since the last read readable, with the read position unchanged.
        if (this->egptr() < highWater_) this->setg(this->eback(), this->gptr(), highWater_);
        if (this->gptr() < this->egptr()) return Traits::to_int_type(*this->gptr());
        return Traits::eof();
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which = std::ios_base::in | std::ios_base::out) override {
        // Must come before end is computed below, or units written since the last update would lie
        // outside the permitted range.
        UpdateHighWater();
        const bool moveIn = (which & std::ios_base::in) && !(mode_ & kNoRead);
        const bool moveOut = (which & std::ios_base::out) && !(mode_ & kConstant);
        if (!moveIn && !moveOut) return pos_type(off_type(-1));
        // The get and put positions are independent, so there is no single current position to
        // move both from.
        if (moveIn && moveOut && dir == std::ios_base::cur) return pos_type(off_type(-1));
        const off_type end = begin_ ? static_cast<off_type>(highWater_ - begin_) : 0;
        off_type base = 0;
        if (dir == std::ios_base::end) {
            base = end;
        } else if (dir == std::ios_base::cur) {
            base = moveIn ? static_cast<off_type>(this->gptr() - this->eback())
                          : static_cast<off_type>(this->pptr() - this->pbase());
        }
        const off_type target = base + off;
        // Positions are limited to the text written, not to the capacity: with 10 units in a block
        // of 32, 10 is accepted and 11 is refused. Position 0 is accepted even without a block.
        if (target < 0 || target > end) return pos_type(off_type(-1));
        if (target != 0 && begin_ == nullptr) return pos_type(off_type(-1));
        if (moveIn && begin_) this->setg(begin_, begin_ + target, highWater_);
        if (moveOut && begin_) {
            // setp puts the position back at the start, which lets AdvancePut count the target
            // from 0. highWater_ stays, so text behind the new position is kept.
            this->setp(begin_, begin_ + size_);
            AdvancePut(static_cast<std::size_t>(target));
        }
        return pos_type(target);
    }

    pos_type seekpos(pos_type pos,
                     std::ios_base::openmode which = std::ios_base::in | std::ios_base::out) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    using AllocTraits = std::allocator_traits<Alloc>;

    enum ModeBits : unsigned { kConstant = 1u, kNoRead = 2u, kAllocated = 4u };

    static unsigned ModeFor(std::ios_base::openmode mode) {
        unsigned bits = 0;
        // The bits record what is missing: in and out together give 0, out alone gives kNoRead.
        if (!(mode & std::ios_base::out)) bits |= kConstant;
        if (!(mode & std::ios_base::in)) bits |= kNoRead;
        return bits;
    }

    // The size after old by the growth rule; the increment is capped at
    // 512 after the first allocation.
    std::size_t NextSize(std::size_t old) {
        const std::size_t next = inc_ > old ? inc_ + old : 2 * old + 1;
        if (old == 0 && inc_ > kMaxFirstIncrement) inc_ = kMaxFirstIncrement;
        return next;
    }

    void UpdateHighWater() {
        if (this->pptr() != nullptr && this->pptr() > highWater_) highWater_ = this->pptr();
    }

    // pbump takes an int; long runs are advanced in int-sized steps.
    void AdvancePut(std::size_t count) {
        constexpr std::size_t kStep = static_cast<std::size_t>(std::numeric_limits<int>::max());
        while (count > kStep) {
            this->pbump(static_cast<int>(kStep));
            count -= kStep;
        }
        this->pbump(static_cast<int>(count));
    }

    // Moves the contents into a new buffer of newSize units, keeping the get
    // and put positions at the same offsets.
    void Grow(std::size_t newSize) {
        // Takes in the units written since the last update, so that the copy below covers them as
        // well as text behind a put position that was moved back.
        UpdateHighWater();
        // Allocating before the old block is released means that a failed allocation leaves the
        // contents and both positions as they were.
        CharT* buffer = AllocTraits::allocate(alloc_, newSize);
        const std::size_t kept = begin_ ? static_cast<std::size_t>(highWater_ - begin_) : 0;
        if (kept) Traits::copy(buffer, begin_, kept);
        // Both offsets are taken while the areas still point into the old block; they are applied
        // to the new one further down.
        const std::size_t putOffset = this->pptr() ? static_cast<std::size_t>(this->pptr() - this->pbase()) : 0;
        const std::size_t getOffset = this->gptr() ? static_cast<std::size_t>(this->gptr() - this->eback()) : 0;
        ReleaseStorage();
        begin_ = buffer;
        size_ = newSize;
        // Has to follow ReleaseStorage, which clears this bit; without it the new block would not
        // be released later.
        mode_ |= kAllocated;
        highWater_ = buffer + kept;
        this->setp(buffer, buffer + newSize);
        AdvancePut(putOffset);
        if (!(mode_ & kNoRead)) this->setg(buffer, buffer + getOffset, highWater_);
    }

    // Leaves the stream areas and highWater_ pointing at the old block, so callers must reset them
    // at once, as Grow and FreeBuffer do. size_ must still be the allocated length here, since
    // deallocate needs the same count.
    void ReleaseStorage() {
        if (begin_ && (mode_ & kAllocated)) AllocTraits::deallocate(alloc_, begin_, size_);
        mode_ &= ~static_cast<unsigned>(kAllocated);
        begin_ = nullptr;
        size_ = 0;
    }

    void FreeBuffer() {
        ReleaseStorage();
        highWater_ = nullptr;
        this->setp(nullptr, nullptr);
        this->setg(nullptr, nullptr, nullptr);
    }

    Alloc alloc_{};
    unsigned mode_;
    CharT* begin_ = nullptr;
    std::size_t size_ = 0;
    CharT* highWater_ = nullptr;  // highest write position seen
    std::size_t inc_ = kInitialIncrement;
};

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class rz_basic_ostringstream : public std::basic_ostream<CharT, Traits> {
public:
    using string_type = std::basic_string<CharT, Traits, Alloc>;
    using buffer_type = rz_basic_stringbuf<CharT, Traits, Alloc>;

    // The base is constructed before buffer_, so it starts with a null buffer; init then attaches
    // buffer_ and clears the error state that the null buffer caused. Adding out to the mode keeps
    // the buffer writable whatever the caller passes.
    explicit rz_basic_ostringstream(std::ios_base::openmode mode = std::ios_base::out)
        : std::basic_ostream<CharT, Traits>(nullptr), buffer_(mode | std::ios_base::out) {
        this->init(&buffer_);
    }

    rz_basic_ostringstream(const rz_basic_ostringstream&) = delete;
    rz_basic_ostringstream& operator=(const rz_basic_ostringstream&) = delete;

    // The pointer refers to a member of the stream, so it is valid only while the stream lives.
    buffer_type* rdbuf() const { return const_cast<buffer_type*>(&buffer_); }
    string_type str() const { return buffer_.str(); }
    void str(const string_type& text) { buffer_.str(text); }

private:
    buffer_type buffer_;
};

// The stream the library collects node text in.
using rz_wostringstream = rz_basic_ostringstream<unsigned short>;

}  // namespace rzxml_private

#endif
