#pragma once
// The scanner's JSON records in the order of its inputs while the inputs are
// scanned in parallel. Every input comes in one or more pieces (the segments
// of a video scanned side by side), and the records of a piece go out after
// those of every piece before it, each record whole in one write. The piece
// whose turn it is writes at once; the others keep their records, a little in
// memory and the rest in a temporary file, so no scan ever waits for another
// and the memory they take stays small.
//
// Tracker ids stay unique within an input: each piece after the first has
// its faces' ids shifted by the ids the pieces before it gave out.
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cli {

class OrderedRecords {
  public:
    // Writes one line whole; false with `error` set when it cannot.
    using Writer = std::function<bool(std::string_view line, std::string& error)>;

    // `inputs` inputs; at most `memoryLimit` bytes of kept records stay in
    // memory, the rest go to temporary files.
    OrderedRecords(size_t inputs, size_t memoryLimit, Writer writer);
    ~OrderedRecords();
    OrderedRecords(const OrderedRecords&) = delete;
    OrderedRecords& operator=(const OrderedRecords&) = delete;

    // Input `input` comes in `pieces` pieces (1 unless it is set): called
    // before any record of that input is handed over.
    void SetPieces(size_t input, size_t pieces);

    // One record of piece `piece` of `input`: written now when every piece
    // before it has ended, else kept until then.
    void Put(size_t input, size_t piece, const nlohmann::ordered_json& record);

    // The piece has no more records; its tracker gave out `ids` ids. Writes
    // the kept records of the pieces whose turn comes with it.
    void End(size_t input, size_t piece, int ids = 0);

    // False once a write failed (later records are dropped); error() says why.
    bool ok() const;
    std::string error() const;

  private:
    struct Piece;

    Piece& At(size_t input, size_t piece);
    bool IsTurn(size_t input, size_t piece) const;
    void Write(const std::string& line, int idShift);
    void Keep(Piece& piece, std::string line);
    void Advance();

    mutable std::mutex mutex_;
    Writer writer_;
    size_t memoryLimit_;
    size_t kept_ = 0;  // bytes of kept records in memory
    std::vector<std::vector<std::unique_ptr<Piece>>> inputs_;
    size_t turnInput_ = 0;  // the piece whose records go out at once
    size_t turnPiece_ = 0;
    int turnIdShift_ = 0;  // what that piece's ids are shifted by
    std::string error_;
};

}  // namespace cli
