/*
 * Converts a dlib model into one block of 32-bit words, saves and reloads that block, and adds up
 * tree leaves during a fit. FromDlibFile and Load both fill block_ and then call Index, which
 * checks the words and builds the levels whose trees point into the block. The block must
 * therefore stay in place and unresized once indexed. Fits only read the finished predictor and
 * keep their working buffers per thread, so threads can share one predictor.
 */
#include "detection/FlatShapePredictor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <dlib/serialize.h>

namespace {

// "UMBRFSP1": the flat file's first two words, then the layout version.
constexpr std::uint32_t kMagic0 = 0x52424d55;  // "UMBR" little-endian
constexpr std::uint32_t kMagic1 = 0x31505346;  // "FSP1"
// Index refuses a file with any other value, so a change to the order or meaning of the words
// needs a new number here.
constexpr std::uint32_t kLayout = 1;
// Written as is and read back as is: a file from a machine of the other byte
// order reads as another value and is refused.
constexpr std::uint32_t kByteOrder = 0x01020304;
// Words of the header: magic (2), layout, byte order, source size (2), source
// time (2), checksum (2), parts, levels.
constexpr size_t kHeaderWords = 12;
// The checksum covers only the words after the header, which lets Save fill in the source stamp
// without computing it again.
constexpr size_t kChecksumWord = 8;
// No tree of a real model comes near this; it bounds what a damaged file can ask for.
constexpr std::uint32_t kMaxSplits = 1u << 16;

// Floats are kept as words and the leaves are read in place as floats, so both must have the same
// size.
static_assert(sizeof(float) == sizeof(std::uint32_t));

// Copies the bits unchanged, so a float comes back from the file exactly as dlib stored it.
std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A 64-bit checksum of `count` words in four interleaved lanes, so that it
// costs a few milliseconds for the largest model.
std::uint64_t Checksum(const std::uint32_t* words, size_t count) {
    std::uint64_t lanes[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                              0x27d4eb2f165667c5ull};
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Words 0, 4, 8 and so on go to lane 0, words 1, 5, 9 to lane 1. No lane waits for
        // another's product, so the multiplications can overlap.
        for (int lane = 0; lane < 4; ++lane) lanes[lane] = (lanes[lane] ^ words[i + lane]) * kPrime;
    }
    // Up to three words left over all go into lane 0.
    for (; i < count; ++i) lanes[0] = (lanes[0] ^ words[i]) * kPrime;
    std::uint64_t sum = 0;
    for (std::uint64_t lane : lanes) sum = (sum ^ lane) * 0x9e3779b97f4a7c15ull;
    return sum;
}

// Stores the low half first, and GetWide reads it back the same way: 0x100000002 becomes 2 at `at`
// and 1 at `at + 1`.
void PutWide(std::vector<std::uint32_t>& block, size_t at, std::uint64_t value) {
    block[at] = static_cast<std::uint32_t>(value);
    block[at + 1] = static_cast<std::uint32_t>(value >> 32);
}

std::uint64_t GetWide(const std::vector<std::uint32_t>& block, size_t at) {
    return block[at] | (static_cast<std::uint64_t>(block[at + 1]) << 32);
}

// A full tree has a power of two leaves, one more than its splits: 15 splits give 16 leaves and
// pass, 14 give 15 and fail. Zero splits pass as a single leaf. The sum is 64 bits wide so that
// the largest count does not wrap to 0.
bool IsFullBinaryTree(std::uint32_t splits) {
    const std::uint64_t leaves = static_cast<std::uint64_t>(splits) + 1;
    return (leaves & (leaves - 1)) == 0;
}

}  // namespace

// One buffer per thread, reused from fit to fit to save allocations. The next fit on the same
// thread overwrites its contents.
std::vector<float>& FlatShapePredictor::Scratch() {
    thread_local std::vector<float> pixels;
    return pixels;
}

std::vector<const float*>& FlatShapePredictor::LeafScratch() {
    thread_local std::vector<const float*> leaves;
    return leaves;
}

bool FlatShapePredictor::StampOf(const std::string& path, SourceStamp& stamp) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Flattens dlib's nested vectors into the block's word order. The source stamp in the header stays
// zero here; Save writes it into its own copy of the header.
std::shared_ptr<const FlatShapePredictor> FlatShapePredictor::FromDlibFile(const std::string& path,
                                                                           std::string& error) {
    dlib::matrix<float, 0, 1> initial;
    std::vector<std::vector<dlib::impl::regression_tree>> forests;
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "model file " + path + " cannot be read: " + std::strerror(errno);
            return nullptr;
        }
        int version = 0;
        // The fields must be read in the order dlib writes them: version, initial shape, forests,
        // anchors, deltas.
        dlib::deserialize(version, in);
        if (version != 1)
            throw dlib::serialization_error("not a version 1 shape predictor");
        dlib::deserialize(initial, in);
        dlib::deserialize(forests, in);
        dlib::deserialize(anchors, in);
        dlib::deserialize(deltas, in);
    } catch (const std::exception& e) {
        error = "model file " + path + " is damaged or not a dlib model: " + e.what();
        return nullptr;
    }
    if (anchors.size() != forests.size() || deltas.size() != forests.size()) {
        error = "model file " + path + " is damaged: its levels do not match";
        return nullptr;
    }

    std::vector<std::uint32_t> block(kHeaderWords, 0);
    block[0] = kMagic0;
    block[1] = kMagic1;
    block[2] = kLayout;
    block[3] = kByteOrder;
    // The shape alternates x and y, so 136 values make 68 points.
    block[10] = static_cast<std::uint32_t>(initial.size() / 2);
    block[11] = static_cast<std::uint32_t>(forests.size());
    for (long i = 0; i < initial.size(); ++i) block.push_back(FloatBits(initial(i)));
    for (size_t level = 0; level < forests.size(); ++level) {
        // A level is written as its two counts, the anchors, the deltas as x and y pairs, then the
        // trees. Index reads the same order, so the two must change together.
        block.push_back(static_cast<std::uint32_t>(anchors[level].size()));
        block.push_back(static_cast<std::uint32_t>(forests[level].size()));
        for (unsigned long anchor : anchors[level])
            block.push_back(static_cast<std::uint32_t>(anchor));
        if (deltas[level].size() != anchors[level].size()) {
            error = "model file " + path + " is damaged: its feature pixels do not match";
            return nullptr;
        }
        for (const auto& delta : deltas[level]) {
            block.push_back(FloatBits(delta.x()));
            block.push_back(FloatBits(delta.y()));
        }
        for (const auto& tree : forests[level]) {
            block.push_back(static_cast<std::uint32_t>(tree.splits.size()));
            for (const auto& split : tree.splits) {
                block.push_back(static_cast<std::uint32_t>(split.idx1));
                block.push_back(static_cast<std::uint32_t>(split.idx2));
                block.push_back(FloatBits(split.thresh));
            }
            // Only the number of splits is stored, and Index derives the number of leaves from it.
            // A tree with another number would shift all words after it.
            if (tree.leaf_values.size() != tree.splits.size() + 1) {
                error = "model file " + path + " is damaged: a tree's leaves do not match";
                return nullptr;
            }
            for (const auto& leaf : tree.leaf_values) {
                // A leaf's length is not stored either; it is taken to be the shape's length.
                if (leaf.size() != initial.size()) {
                    error = "model file " + path + " is damaged: a leaf does not match the shape";
                    return nullptr;
                }
                for (long i = 0; i < leaf.size(); ++i) block.push_back(FloatBits(leaf(i)));
            }
        }
    }
    // Comes after the last word is appended, since the sum covers the whole body.
    PutWide(block, kChecksumWord,
            Checksum(block.data() + kHeaderWords, block.size() - kHeaderWords));

    // The constructor is private, so std::make_shared cannot call it.
    std::shared_ptr<FlatShapePredictor> predictor(new FlatShapePredictor());
    // The block has to be in its final place before Index takes pointers into it.
    predictor->block_ = std::move(block);
    if (std::string problem = predictor->Index(); !problem.empty()) {
        error = "model file " + path + " is damaged: " + problem;
        return nullptr;
    }
    return predictor;
}

// Walks the block once with the cursor `at`, checking that enough words remain before it reads a
// section. After a failure the members may be half filled, so callers drop the predictor.
std::string FlatShapePredictor::Index() {
    const std::vector<std::uint32_t>& b = block_;
    if (b.size() < kHeaderWords || b[0] != kMagic0 || b[1] != kMagic1)
        return "not a flat shape predictor";
    if (b[2] != kLayout || b[3] != kByteOrder)
        return "a flat shape predictor of another layout";
    if (GetWide(b, kChecksumWord) != Checksum(b.data() + kHeaderWords, b.size() - kHeaderWords))
        return "its checksum does not match";
    numParts_ = b[10];
    const std::uint32_t numLevels = b[11];
    const size_t shapeLength = 2 * static_cast<size_t>(numParts_);
    if (numParts_ == 0)
        return "its shape has no points";
    size_t at = kHeaderWords;
    // The cursor never passes the end, so the subtraction cannot wrap, while adding a large count
    // to the cursor could.
    auto have = [&](size_t words) { return words <= b.size() - at; };
    if (!have(shapeLength))
        return "it ends inside the initial shape";
    initialShape_.set_size(static_cast<long>(shapeLength));
    for (size_t i = 0; i < shapeLength; ++i)
        initialShape_(static_cast<long>(i)) = BitsFloat(b[at + i]);
    at += shapeLength;
    levels_.assign(numLevels, Level{});
    for (Level& level : levels_) {
        if (!have(2))
            return "it ends inside a level";
        const std::uint32_t numFeatures = b[at];
        const std::uint32_t numTrees = b[at + 1];
        at += 2;
        if (!have(3 * static_cast<size_t>(numFeatures)))
            return "it ends inside the feature pixels";
        level.anchors.resize(numFeatures);
        level.deltas.resize(numFeatures);
        for (std::uint32_t i = 0; i < numFeatures; ++i) {
            // A fit uses the anchor as an index into the shape's points, so it must be below their
            // number.
            if (b[at + i] >= numParts_)
                return "a feature pixel's anchor is out of range";
            level.anchors[i] = b[at + i];
        }
        at += numFeatures;
        for (std::uint32_t i = 0; i < numFeatures; ++i) {
            level.deltas[i] =
                dlib::vector<float, 2>(BitsFloat(b[at + 2 * i]), BitsFloat(b[at + 2 * i + 1]));
        }
        at += 2 * static_cast<size_t>(numFeatures);
        level.trees.reserve(numTrees);
        for (std::uint32_t t = 0; t < numTrees; ++t) {
            if (!have(1))
                return "it ends inside a tree";
            const std::uint32_t numSplits = b[at++];
            if (numSplits > kMaxSplits || !IsFullBinaryTree(numSplits))
                return "a tree is not a full binary tree";
            // With 68 points and 15 splits, the splits take 45 words and the 16 leaves 16 * 136 =
            // 2176.
            const size_t leafWords = (static_cast<size_t>(numSplits) + 1) * shapeLength;
            if (!have(3 * static_cast<size_t>(numSplits) + leafWords))
                return "it ends inside a tree";
            // A Split is three 4-byte fields, the same three words FromDlibFile wrote, so the
            // splits are used in place without a copy.
            const Split* splits = reinterpret_cast<const Split*>(b.data() + at);
            for (std::uint32_t s = 0; s < numSplits; ++s) {
                // Checked once here so that AddLeaves can index the pixel values without a test at
                // each split.
                if (splits[s].idx1 >= numFeatures || splits[s].idx2 >= numFeatures)
                    return "a split reads a feature pixel out of range";
            }
            at += 3 * static_cast<size_t>(numSplits);
            level.trees.push_back(
                Tree{splits, reinterpret_cast<const float*>(b.data() + at), numSplits});
            at += leafWords;
        }
    }
    // The last tree must end exactly at the block's end; a remainder means the counts do not
    // describe the data.
    if (at != b.size())
        return "it has words after its last tree";
    return "";
}

// Adds one leaf from each tree of the level to `shape`, which must hold two floats per point.
// `pixels` needs one value for each feature pixel of the level, as the split indices are not
// checked here.
void FlatShapePredictor::AddLeaves(const Level& level, const std::vector<float>& pixels,
                                   std::vector<const float*>& leaves, float* shape) const {
    const size_t shapeLength = 2 * static_cast<size_t>(numParts_);
    const size_t leafBytes = shapeLength * sizeof(float);
    const size_t trees = level.trees.size();
    // A few trees ahead, the splits are asked for while this tree is walked:
    // each tree lies far from the last in memory, and after a face search
    // little of the model is in the caches.
    constexpr size_t kAhead = 8;
    const auto askForSplits = [&](size_t t) {
        const char* splits = reinterpret_cast<const char*>(level.trees[t].splits);
        const size_t bytes = level.trees[t].numSplits * sizeof(Split);
        // One request per 64 bytes: 15 splits of 12 bytes are 180 bytes and take three.
        for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(splits + b);
    };
    // The loop below asks only for trees eight ahead, so the first eight are requested here.
    for (size_t t = 0; t < std::min(kAhead, trees); ++t) askForSplits(t);
    // First every tree's leaf (the walk dlib's regression_tree does, without
    // branches: right is left plus one), with the whole leaf asked for into
    // the second-level cache; then the leaves added in tree order, element
    // by element, which is dlib's arithmetic.
    leaves.resize(trees);
    for (size_t t = 0; t < trees; ++t) {
        if (t + kAhead < trees)
            askForSplits(t + kAhead);
        const Tree& tree = level.trees[t];
        std::uint32_t i = 0;
        while (i < tree.numSplits) {
            const Split& split = tree.splits[i];
            const bool left = pixels[split.idx1] - pixels[split.idx2] > split.thresh;
            // The children of split i are 2i + 1 and 2i + 2, and a true comparison takes the lower
            // one. With 15 splits the walk makes four steps and ends with i from 15 to 30.
            i = 2 * i + 2 - static_cast<std::uint32_t>(left);
        }
        // Indices from numSplits on count the leaves: with 15 splits, i = 17 is leaf 2.
        const float* leaf = tree.leaves + static_cast<size_t>(i - tree.numSplits) * shapeLength;
        for (size_t b = 0; b < leafBytes; b += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(leaf) + b, 0, 2);
        leaves[t] = leaf;
    }
    for (const float* leaf : leaves) {
        for (size_t k = 0; k < shapeLength; ++k) shape[k] += leaf[k];
    }
}

// Reads the whole file into the block, then compares the stamp and lets Index check the rest. The
// descriptor is closed on each path before the contents are looked at.
std::shared_ptr<const FlatShapePredictor> FlatShapePredictor::Load(const std::string& path,
                                                                   const SourceStamp& expected,
                                                                   std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    std::shared_ptr<FlatShapePredictor> predictor(new FlatShapePredictor());
    // The size must be whole words and at least a full header, so the header words read below
    // exist.
    if (fstat(fd, &st) != 0 || st.st_size % 4 != 0 ||
        st.st_size < static_cast<off_t>(kHeaderWords * 4)) {
        close(fd);
        error = path + " is not a flat shape predictor (its size is wrong)";
        return nullptr;
    }
    predictor->block_.resize(static_cast<size_t>(st.st_size) / 4);
    char* into = reinterpret_cast<char*>(predictor->block_.data());
    size_t left = static_cast<size_t>(st.st_size);
    // A read may return fewer bytes than asked for or be interrupted by a signal, so it is
    // repeated until the size is reached. A result of 0 means the file became shorter after fstat.
    while (left > 0) {
        const ssize_t got = read(fd, into, left);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = "cannot read " + path + ": " +
                    (got < 0 ? std::strerror(errno) : "it is shorter than its size");
            close(fd);
            return nullptr;
        }
        into += got;
        left -= static_cast<size_t>(got);
    }
    close(fd);
    const auto& b = predictor->block_;
    // Compared before the checksum is computed, so a file from another model is turned away early
    // with its own message. A file without the magic words is left for Index to report.
    if (b[0] == kMagic0 && b[1] == kMagic1 &&
        !(SourceStamp{GetWide(b, 4), static_cast<std::int64_t>(GetWide(b, 6))} == expected)) {
        error = path + " was made from another version of the model";
        return nullptr;
    }
    if (std::string problem = predictor->Index(); !problem.empty()) {
        error = path + " is damaged: " + problem;
        return nullptr;
    }
    return predictor;
}

bool FlatShapePredictor::Save(const std::string& path, const SourceStamp& source,
                              std::string& error) const {
    // The stamp goes into a copy because the predictor is const and may be in use by other
    // threads. The body is written straight from block_.
    std::vector<std::uint32_t> header(block_.begin(), block_.begin() + kHeaderWords);
    PutWide(header, 4, source.size);
    PutWide(header, 6, static_cast<std::uint64_t>(source.modified));
    // The process id keeps two processes from writing the same temporary file. It lies in the same
    // directory as the target, so rename can replace the target in one step.
    const std::string temp = path + ".partial-" + std::to_string(getpid());
    // O_EXCL makes the call fail if the temporary file already exists, instead of writing into it.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    // Repeats partial and interrupted writes until all bytes are out; false leaves the cause in
    // errno when write reported one.
    auto writeAll = [&](const void* data, size_t bytes) {
        const char* from = static_cast<const char*>(data);
        while (bytes > 0) {
            const ssize_t put = write(fd, from, bytes);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            from += put;
            bytes -= static_cast<size_t>(put);
        }
        return true;
    };
    // fsync comes before the rename so that the final name does not appear ahead of the data on
    // disk.
    bool ok = writeAll(header.data(), header.size() * 4) &&
              writeAll(block_.data() + kHeaderWords, (block_.size() - kHeaderWords) * 4) &&
              fsync(fd) == 0;
    // close may change errno, so the value left by a failed write or fsync is kept first.
    const int savedErrno = errno;
    // close stands first in the condition so that the descriptor is released even when writing
    // failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : savedErrno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}
